#include "cadlink/LinkReplies.h"

#include "cadlink/JsonReader.h"

namespace velmora::cadlink {

namespace {

// A text field; anything else reads as empty.
bool ReadTextField(JsonReader& reader, QString& out) {
  if (reader.Peek() == JsonReader::Next::String) return reader.ReadString(out);
  out.clear();
  return reader.Skip();
}

// True only for the literal true.
bool ReadTrueField(JsonReader& reader, bool& out) {
  out = false;
  if (reader.Peek() == JsonReader::Next::Bool) return reader.ReadBool(out);
  return reader.Skip();
}

bool ReadErrorField(JsonReader& reader, QString& code, QString& message) {
  code.clear();
  message.clear();
  if (reader.Peek() != JsonReader::Next::Object) return reader.Skip();
  if (!reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    bool read = false;
    if (key == "code")
      read = ReadTextField(reader, code);
    else if (key == "message")
      read = ReadTextField(reader, message);
    else
      read = reader.Skip();
    if (!read) return false;
  }
  return !reader.Failed();
}

bool ReadBatchEntry(JsonReader& reader, LinkResult& out);

// A batch reply's value: its entries into `results`, none when it is not an
// array; false when the text is malformed.
bool ReadBatchValue(JsonReader& reader, BatchResults& results) {
  results.clear();
  if (reader.Peek() != JsonReader::Next::Array) return reader.Skip();
  if (!reader.EnterArray()) return false;
  bool read = true;
  while (read && reader.NextItem()) {
    results.emplace_back();
    read = ReadBatchEntry(reader, results.back());
  }
  if (read && !reader.Failed()) return true;
  results.clear();
  return false;
}

// The members of one reply object ({"id", "ok", "value", "error"}); with a key
// twice the last one counts. With `results`, a value after "ok": true is read
// as a batch reply's.
bool ReadReplyObject(JsonReader& reader, std::string_view line, ReplyLine& reply, BatchResults* results) {
  if (!reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    bool read = false;
    if (key == "id") {
      reply.id = -1;
      if (reader.Peek() == JsonReader::Next::Number) {
        Variant number;
        read = reader.ReadNumber(number);
        reply.id = WholeNumber(number).value_or(-1);
      } else {
        read = reader.Skip();
      }
    } else if (key == "ok") {
      read = ReadTrueField(reader, reply.ok);
    } else if (key == "value" && results && reply.ok) {
      reader.Peek();
      const std::size_t start = reader.Position();
      read = ReadBatchValue(reader, *results);
      reply.value = line.substr(start, reader.Position() - start);
      reply.valueRead = true;
    } else if (key == "value") {
      read = reader.Skip(&reply.value);
      reply.valueRead = false;
    } else if (key == "error") {
      read = ReadErrorField(reader, reply.code, reply.message);
    } else {
      read = reader.Skip();
    }
    if (!read) return false;
  }
  return !reader.Failed();
}

// One entry of a batch reply. Its value is read at once, into `out`, when "ok"
// came before it (as servers write it), else from its text once the entry is read.
bool ReadBatchEntry(JsonReader& reader, LinkResult& out) {
  ReplyLine entry;
  bool valueRead = false;
  bool isValue = true;
  if (reader.Peek() != JsonReader::Next::Object) {
    if (!reader.Skip()) return false;
  } else {
    if (!reader.EnterObject()) return false;
    std::string_view key;
    while (reader.NextMember(key)) {
      bool read = false;
      if (key == "ok") {
        read = ReadTrueField(reader, entry.ok);
      } else if (key == "value" && entry.ok) {
        read = reader.ReadVariant(out.value, isValue);
        valueRead = true;
      } else if (key == "value") {
        read = reader.Skip(&entry.value);
        valueRead = false;
      } else if (key == "error") {
        read = ReadErrorField(reader, entry.code, entry.message);
      } else {
        read = reader.Skip();
      }
      if (!read) return false;
    }
    if (reader.Failed()) return false;
  }
  if (!entry.ok)
    out = LinkResult::Error(LinkErrorFromName(entry.code), entry.message);
  else if (!valueRead)
    out = ReadReplyValue(entry.value);
  else if (isValue) {
    out.error = LinkError::None;  // the value is in place
    out.message.clear();
  } else
    out = LinkResult::Error(LinkError::Protocol, QStringLiteral("a bad value"));
  return true;
}

}  // namespace

std::optional<ReplyLine> ReadReplyLine(std::string_view line) {
  JsonReader reader(line);
  ReplyLine reply;
  if (reader.Peek() != JsonReader::Next::Object || !ReadReplyObject(reader, line, reply, nullptr) ||
      !reader.Finish())
    return std::nullopt;
  return reply;
}

std::optional<ReplyLine> ReadReplyLine(std::string_view line, BatchResults& results) {
  JsonReader reader(line);
  ReplyLine reply;
  if (reader.Peek() != JsonReader::Next::Object || !ReadReplyObject(reader, line, reply, &results) ||
      !reader.Finish())
    return std::nullopt;
  return reply;
}

LinkResult ReadReplyValue(std::string_view value) {
  if (value.empty()) return LinkResult::Value();
  auto read = ReadJsonVariant(value);
  if (!read) return LinkResult::Error(LinkError::Protocol, QStringLiteral("a bad value"));
  return LinkResult::Value(std::move(*read));
}

BatchResults ReadBatchReplies(std::string_view value) {
  BatchResults results;
  JsonReader reader(value);
  ReadBatchValue(reader, results);
  return results;
}

}  // namespace velmora::cadlink
