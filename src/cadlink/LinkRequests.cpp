/*
 * Reads one request line of the link into a RequestLine that can be used again, with the
 * JsonReader. The top-level "id", "topic", "text", "wait" and "calls" are read by key, and any
 * other member goes to the line's single call. The calls of a batch come from CallSlots, which
 * reuses the CallRequest objects the line held before or spares left by earlier lines, so that
 * reading line after line keeps their room. A member of the wrong kind reads as absent; only
 * malformed text or trailing content makes a read fail.
 */
#include "cadlink/LinkRequests.h"

#include <cstring>
#include <limits>

#include "cadlink/JsonReader.h"
#include "cadlink/ValueRefs.h"

namespace velmora::cadlink {

namespace {

using Next = JsonReader::Next;

// OpText indexes this table by the numeric value of a RequestOp, so its order has to follow the
// enum's, with None first.
constexpr std::string_view kOpTexts[] = {"", "get", "set", "call", "release", "hello", "execute", "batch"};

// Switching on the length first means each text is compared with at most two words. An empty text
// is None, and any unknown text is Other.
RequestOp OpOf(std::string_view op) {
  switch (op.size()) {
    case 0: return RequestOp::None;
    case 3:
      if (op == "get") return RequestOp::Get;
      if (op == "set") return RequestOp::Set;
      break;
    case 4:
      if (op == "call") return RequestOp::Call;
      break;
    case 5:
      if (op == "hello") return RequestOp::Hello;
      if (op == "batch") return RequestOp::Batch;
      break;
    case 7:
      if (op == "release") return RequestOp::Release;
      if (op == "execute") return RequestOp::Execute;
      break;
  }
  return RequestOp::Other;
}

// Shared by the 8-bit and UTF-16 views of an id. "app" is the application object, and "o42" gives
// 42. "o", "o07", "x1" and "o4a" each give kNoObject.
template <class Char>
qint64 NumberOfId(const Char* id, std::size_t size) {
  // digits10 of qint64 is 18, so at most 18 digits are accepted, which stays below 10^18 and
  // cannot overflow n.
  constexpr std::size_t kMostDigits = std::numeric_limits<qint64>::digits10;
  if (size == 3 && id[0] == 'a' && id[1] == 'p' && id[2] == 'p') return kApplicationObject;
  // Checking id[1] against '0' rules out leading zeros, and "o0" along with them.
  if (size < 2 || size > 1 + kMostDigits || id[0] != 'o' || id[1] == '0') return kNoObject;
  qint64 n = 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (id[i] < '0' || id[i] > '9') return kNoObject;
    n = n * 10 + (id[i] - '0');
  }
  return n;
}

// A known op is stored only as its enum, and OpText rebuilds it from kOpTexts. Only Other keeps
// its text. An op that is not a string leaves None.
bool ReadOp(JsonReader& reader, CallRequest& call) {
  call.op = RequestOp::None;
  call.opText.clear();
  if (reader.Peek() != Next::String) return reader.Skip();
  std::string_view op;
  if (!reader.ReadText(op)) return false;
  call.op = OpOf(op);
  if (call.op == RequestOp::Other) call.opText.assign(op);
  return true;
}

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

// A string target is an object id, with kNoObject when it is not of that form. An object target
// refers to an earlier call's result through "result". The target is marked Result before the
// members are read, so {} gives Result with resultOf -1.
bool ReadTarget(JsonReader& reader, CallRequest& call) {
  call.target = CallRequest::Target::None;
  call.object = kNoObject;
  call.resultOf = -1;
  const Next next = reader.Peek();
  if (next == Next::String) {
    call.target = CallRequest::Target::Id;
    std::string_view id;
    if (!reader.ReadText(id)) return false;
    call.object = ObjectNumber(id);
    return true;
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

// The items of "args" into the call's own list, which keeps its room.
bool ReadArgs(JsonReader& reader, CallRequest& call) {
  // hasArgs is set even when "args" is not an array. In that case argsAreValues is false and the
  // list stays empty.
  call.hasArgs = true;
  call.argsAreValues = true;
  call.argsHoldObjects = false;
  call.args.clear();
  if (reader.Peek() != Next::Array) {
    call.argsAreValues = false;
    return reader.Skip();
  }
  if (!reader.EnterArray()) return false;
  while (reader.NextItem()) {
    Variant item;
    bool isValue = true;
    if (!reader.ReadVariant(item, isValue)) return false;
    if (!isValue) call.argsAreValues = false;
    // After the first item that is no value, the remaining items are still read so the reader
    // moves past them, but nothing more is stored. The list is then partial, and argsAreValues
    // tells the caller so.
    if (!call.argsAreValues) continue;
    // Looked through while it is at hand, rather than when the call is served.
    if (!call.argsHoldObjects && HoldsObject(item)) call.argsHoldObjects = true;
    call.args.emplace_back(std::move(item));
  }
  return !reader.Failed();
}

// One member of a call; false only when the text is malformed.
bool ReadCallMember(JsonReader& reader, std::string_view key, CallRequest& call) {
  switch (key.size()) {
    case 2:
      if (key == "op") return ReadOp(reader, call);
      break;
    case 3:
      if (key == "obj") return ReadTarget(reader, call);
      break;
    case 4:
      if (key == "name") return ReadName(reader, call.name);
      if (key == "args") return ReadArgs(reader, call);
      break;
    case 5:
      if (key == "after") {
        call.hasAfter = true;
        return ReadIndex(reader, call.after);
      }
      if (key == "value") {
        call.hasValue = true;
        return reader.ReadVariant(call.value, call.valueIsValue);
      }
      break;
  }
  return reader.Skip();
}

// An item that is not an object still takes a slot, marked isObject false. This keeps one call per
// item in order, so "after" and "result" indexes still line up.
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

// Hands out the calls of a line in turn: those the line held before, then
// spare ones of earlier lines, then new ones. Calls beyond the line's go back
// to the spares when it is read.
class CallSlots {
 public:
  explicit CallSlots(RequestLine& line) : line_(line) {}
  ~CallSlots() {
    std::vector<CallRequest>& calls = line_.calls;
    // The destructor runs when ReadRequestLine returns, on failure as well. It moves unused calls
    // from the back onto the spares, and calls is left holding exactly the used_ calls read.
    for (std::size_t i = calls.size(); i > used_; --i) line_.spareCalls.push_back(std::move(calls[i - 1]));
    calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(used_), calls.end());
  }
  CallSlots(const CallSlots&) = delete;
  CallSlots& operator=(const CallSlots&) = delete;

  // A later "calls" of the same line starts again.
  void Restart() { used_ = 0; }
  CallRequest& Next() {
    std::vector<CallRequest>& calls = line_.calls;
    if (used_ == calls.size()) {
      if (line_.spareCalls.empty()) {
        calls.emplace_back();
      } else {
        calls.push_back(std::move(line_.spareCalls.back()));
        line_.spareCalls.pop_back();
      }
    }
    CallRequest& call = calls[used_++];
    // Reset clears what an earlier line left in the reused call, while args keeps its room.
    call.Reset();
    return call;
  }

 private:
  RequestLine& line_;
  std::size_t used_ = 0;
};

// Room for the calls of a batch read from `rest`, the line from its array on:
// every call is an object, so no more than the braces there (a handful more
// for the objects among their arguments), within a bound.
void ReserveCalls(std::string_view rest, std::vector<CallRequest>& calls) {
  // For example, a rest of [{"op":"get"},{"op":"call","args":[{"ref":"o1"}]}] holds three braces,
  // so three calls are reserved for two.
  constexpr std::size_t kMaxReservedCalls = std::size_t{1} << 16;
  std::size_t braces = 0;
  const char* const end = rest.data() + rest.size();
  // Each '{' found is counted once, and the scan stops when memchr finds no more or when the bound
  // is reached.
  for (const char* brace = rest.data(); braces < kMaxReservedCalls; ++brace, ++braces) {
    brace = static_cast<const char*>(std::memchr(brace, '{', static_cast<std::size_t>(end - brace)));
    if (!brace) break;
  }
  calls.reserve(braces);
}

bool ReadCalls(JsonReader& reader, std::string_view line, RequestLine& request, CallSlots& reused) {
  // A second "calls" member in the same line fills the slots again from the first, so the last one
  // counts.
  reused.Restart();
  request.hasCalls = reader.Peek() == Next::Array;
  if (!request.hasCalls) return reader.Skip();
  // Room is reserved only for a line that never held calls. A reused line already has its room.
  if (request.calls.capacity() == 0) ReserveCalls(line.substr(reader.Position()), request.calls);
  if (!reader.EnterArray()) return false;
  while (reader.NextItem()) {
    if (!ReadCall(reader, reused.Next())) return false;
  }
  return !reader.Failed();
}

}  // namespace

qint64 ObjectNumber(std::string_view id) { return NumberOfId(id.data(), id.size()); }

qint64 ObjectNumber(QStringView id) {
  return NumberOfId(id.utf16(), static_cast<std::size_t>(id.size()));
}

void CallRequest::Reset() {
  op = RequestOp::None;
  target = Target::None;
  isObject = true;
  hasAfter = false;
  hasArgs = false;
  argsAreValues = true;
  argsHoldObjects = false;
  hasValue = false;
  valueIsValue = true;
  object = kNoObject;
  resultOf = -1;
  after = -1;
  name.reset();
  args.clear();
  if (!value.IsEmpty()) value = Variant();
  opText.clear();
}

QString CallRequest::OpText() const {
  if (op == RequestOp::Other) return QString::fromStdString(opText);
  const std::string_view text = kOpTexts[static_cast<std::size_t>(op)];
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The fields of an earlier read are cleared here, but the calls are cleared by CallSlots. On
// failure `into` holds whatever was read before the fault.
bool ReadRequestLine(std::string_view line, RequestLine& into) {
  JsonReader reader(line);
  RequestLine& request = into;
  request.id.reset();
  request.call.Reset();
  request.topic.reset();
  request.text.reset();
  request.wait = false;
  request.hasCalls = false;
  CallSlots reused(request);
  if (reader.Peek() != Next::Object || !reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    bool read = false;
    if (key == "id") {
      request.id.reset();
      if (reader.Peek() == Next::Number) {
        Variant number;
        read = reader.ReadNumber(number);
        // An id that is a number but not whole leaves the id unset, the same as one that is
        // missing or not a number.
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
      read = ReadCalls(reader, line, request, reused);
    } else {
      // Members that are not top-level go to the line's own call, so a single request such as
      // {"id":1,"op":"get","obj":"o3","name":"Name"} fills request.call directly.
      read = ReadCallMember(reader, key, request.call);
    }
    if (!read) return false;
  }
  // Finish fails on anything but space after the object.
  return !reader.Failed() && reader.Finish();
}

// Builds a fresh RequestLine each time, so none of the room is kept between lines.
std::optional<RequestLine> ReadRequestLine(std::string_view line) {
  RequestLine request;
  if (!ReadRequestLine(line, request)) return std::nullopt;
  return request;
}

}  // namespace velmora::cadlink
