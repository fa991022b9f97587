#pragma once
// The requests of the CAD link as the server reads them, straight from the
// line's text with the JsonReader: every field the server looks at, with
// enough of its kind that a missing or mistyped field gets its own answer.
// A server reads line after line into the same RequestLine, so the calls of a
// batch and their argument lists keep their room from batch to batch.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

// The op of a request, told apart once when it is read.
enum class RequestOp : std::uint8_t { None, Get, Set, Call, Release, Hello, Execute, Batch, Other };

// What "obj" names when it is a text: the number n of a reference "o<n>", the
// application object "app", or for any other text nothing at all.
inline constexpr qint64 kApplicationObject = -1;
inline constexpr qint64 kNoObject = 0;
// The number of an id as the server writes its references, "o<n>" with n from
// 1 and no leading zero; kApplicationObject for "app"; kNoObject for any other.
qint64 ObjectNumber(std::string_view id);
qint64 ObjectNumber(QStringView id);

// A get, set, call or release, alone or as one call of a batch.
struct CallRequest {
  RequestOp op = RequestOp::None;  // None when missing or not a text
  enum class Target : std::uint8_t { None, Id, Result };
  Target target = Target::None;  // "obj": a text, {"result": k}, or anything else
  bool isObject = true;          // false: a batch entry that is not an object
  bool hasAfter = false;
  bool hasArgs = false;
  bool argsAreValues = true;  // false: "args" is no array, or holds an object that is not a reference
  bool argsHoldObjects = false;  // a reference among the items of "args" (at any depth)
  bool hasValue = false;
  bool valueIsValue = true;
  qint64 object = kNoObject;  // of a text "obj": ObjectNumber
  qint64 resultOf = -1;       // k of {"result": k}; -1 when it is not a whole number
  qint64 after = -1;          // -1 when it is not a whole number
  std::optional<QString> name;  // when a text
  VariantList args;             // the items of "args" when it is an array of values
  Variant value;
  std::string opText;  // the op's text when it is Other, for the answer that names it

  // As a call with no members read; the lists keep their room.
  void Reset();
  // The op's text as the request gave it.
  QString OpText() const;
};

struct RequestLine {
  std::optional<qint64> id;  // when a whole number
  CallRequest call;          // the op and, for a single call, its fields
  std::optional<QString> topic;  // of an execute, when texts
  std::optional<QString> text;
  bool wait = false;
  bool hasCalls = false;  // of a batch: "calls" is an array
  std::vector<CallRequest> calls;
  // Calls of earlier lines beyond this line's, kept for their room.
  std::vector<CallRequest> spareCalls;
};

// Reads a line into `into`, whatever it held before; false when the line is
// not a JSON object (then `into` holds no line worth serving).
bool ReadRequestLine(std::string_view line, RequestLine& into);
// The same into a line of its own; nothing when the line is not a JSON object.
std::optional<RequestLine> ReadRequestLine(std::string_view line);

}  // namespace velmora::cadlink
