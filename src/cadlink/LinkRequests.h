#pragma once
// The requests of the CAD link as the server reads them, straight from the
// line's text with the JsonReader: every field the server looks at, with
// enough of its kind that a missing or mistyped field gets its own answer.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

// A get, set, call or release, alone or as one call of a batch.
struct CallRequest {
  bool isObject = true;  // false: a batch entry that is not an object
  std::string op;        // empty when missing or not a text
  enum class Target { None, Id, Result };
  Target target = Target::None;  // "obj": a text, {"result": k}, or anything else
  QString objectId;
  qint64 resultOf = -1;  // k of {"result": k}; -1 when it is not a whole number
  bool hasAfter = false;
  qint64 after = -1;     // -1 when it is not a whole number
  std::optional<QString> name;  // when a text
  bool hasArgs = false;
  bool argsAreValues = true;  // false: "args" holds an object that is not a reference
  Variant args;
  bool hasValue = false;
  bool valueIsValue = true;
  Variant value;
};

struct RequestLine {
  std::optional<qint64> id;  // when a whole number
  CallRequest call;          // the op and, for a single call, its fields
  std::optional<QString> topic;  // of an execute, when texts
  std::optional<QString> text;
  bool wait = false;
  bool hasCalls = false;  // of a batch: "calls" is an array
  std::vector<CallRequest> calls;
};

// Nothing when the line is not a JSON object.
std::optional<RequestLine> ReadRequestLine(std::string_view line);

}  // namespace velmora::cadlink
