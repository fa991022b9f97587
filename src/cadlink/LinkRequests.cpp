#include "cadlink/LinkRequests.h"

#include <cstring>

#include "cadlink/JsonReader.h"

namespace velmora::cadlink {

namespace {

using Next = JsonReader::Next;

// Member names repeat in every batch ("Item", "Move", "Update"...).
bool ReadName(JsonReader& reader, std::optional<QString>& out) {
  out.reset();
  if (reader.Peek() != Next::String) return reader.Skip();
  QString name;
  if (!reader.ReadSharedString(name)) return false;
  out = std::move(name);
  return true;
}

bool ReadOptionalText(JsonReader& reader, std::optional<QString>& out) {
  out.reset();
  if (reader.Peek() != Next::String) return reader.Skip();
  QString text;
  if (!reader.ReadString(text)) return false;
  out = std::move(text);
  return true;
}

// A whole number, or -1 for any other value.
bool ReadIndex(JsonReader& reader, qint64& out) {
  out = -1;
  if (reader.Peek() != Next::Number) return reader.Skip();
  Variant number;
  if (!reader.ReadNumber(number)) return false;
  out = WholeNumber(number).value_or(-1);
  return true;
}

bool ReadTarget(JsonReader& reader, CallRequest& call) {
  call.target = CallRequest::Target::None;
  call.objectId.clear();
  call.resultOf = -1;
  const Next next = reader.Peek();
  if (next == Next::String) {
    call.target = CallRequest::Target::Id;
    return reader.ReadString(call.objectId);
  }
  if (next != Next::Object) return reader.Skip();
  call.target = CallRequest::Target::Result;
  if (!reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    if (!(key == "result" ? ReadIndex(reader, call.resultOf) : reader.Skip())) return false;
  }
  return !reader.Failed();
}

// One member of a call; false only when the text is malformed.
bool ReadCallMember(JsonReader& reader, std::string_view key, CallRequest& call) {
  if (key == "op") {
    call.op.clear();
    if (reader.Peek() != Next::String) return reader.Skip();
    std::string_view op;
    if (!reader.ReadText(op)) return false;
    call.op = op;
    return true;
  }
  if (key == "obj") return ReadTarget(reader, call);
  if (key == "name") return ReadName(reader, call.name);
  if (key == "after") {
    call.hasAfter = true;
    return ReadIndex(reader, call.after);
  }
  if (key == "args") {
    call.hasArgs = true;
    return reader.ReadVariant(call.args, call.argsAreValues);
  }
  if (key == "value") {
    call.hasValue = true;
    return reader.ReadVariant(call.value, call.valueIsValue);
  }
  return reader.Skip();
}

bool ReadCall(JsonReader& reader, CallRequest& call) {
  if (reader.Peek() != Next::Object) {
    call.isObject = false;
    return reader.Skip();
  }
  if (!reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    if (!ReadCallMember(reader, key, call)) return false;
  }
  return !reader.Failed();
}

// Room for the calls of a batch read from `rest`, the line from its array on:
// every call is an object, so no more than the braces there (a handful more
// for the objects among their arguments), within a bound.
void ReserveCalls(std::string_view rest, std::vector<CallRequest>& calls) {
  constexpr std::size_t kMaxReservedCalls = std::size_t{1} << 16;
  std::size_t braces = 0;
  const char* const end = rest.data() + rest.size();
  for (const char* brace = rest.data(); braces < kMaxReservedCalls; ++brace, ++braces) {
    brace = static_cast<const char*>(std::memchr(brace, '{', static_cast<std::size_t>(end - brace)));
    if (!brace) break;
  }
  calls.reserve(braces);
}

bool ReadCalls(JsonReader& reader, std::string_view line, RequestLine& request) {
  request.calls.clear();
  request.hasCalls = reader.Peek() == Next::Array;
  if (!request.hasCalls) return reader.Skip();
  ReserveCalls(line.substr(reader.Position()), request.calls);
  if (!reader.EnterArray()) return false;
  while (reader.NextItem()) {
    request.calls.emplace_back();
    if (!ReadCall(reader, request.calls.back())) return false;
  }
  return !reader.Failed();
}

}  // namespace

std::optional<RequestLine> ReadRequestLine(std::string_view line) {
  JsonReader reader(line);
  RequestLine request;
  if (reader.Peek() != Next::Object || !reader.EnterObject()) return std::nullopt;
  std::string_view key;
  while (reader.NextMember(key)) {
    bool read = false;
    if (key == "id") {
      request.id.reset();
      if (reader.Peek() == Next::Number) {
        Variant number;
        read = reader.ReadNumber(number);
        request.id = WholeNumber(number);
      } else {
        read = reader.Skip();
      }
    } else if (key == "topic") {
      read = ReadOptionalText(reader, request.topic);
    } else if (key == "text") {
      read = ReadOptionalText(reader, request.text);
    } else if (key == "wait") {
      request.wait = false;
      read = reader.Peek() == Next::Bool ? reader.ReadBool(request.wait) : reader.Skip();
    } else if (key == "calls") {
      read = ReadCalls(reader, line, request);
    } else {
      read = ReadCallMember(reader, key, request.call);
    }
    if (!read) return std::nullopt;
  }
  if (reader.Failed() || !reader.Finish()) return std::nullopt;
  return request;
}

}  // namespace velmora::cadlink
