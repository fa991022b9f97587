#pragma once
// The replies of the CAD link as the client reads them, straight from the
// line's text with the JsonReader: the id, whether it succeeded, the text of
// its value (decoded by what the request expects) or its error.
#include <QString>
#include <optional>
#include <string_view>

#include "cadlink/AutomationBatch.h"
#include "cadlink/LinkResult.h"

namespace velmora::cadlink {

struct ReplyLine {
  qint64 id = -1;          // -1 when missing or not a whole number
  bool ok = false;         // "ok" is true
  std::string_view value;  // the text of "value" in the line; empty when it has none
  QString code;            // "error": its "code" and "message", empty unless texts
  QString message;
  bool valueRead = false;  // the value was read as a batch reply's as the line was read
};

// Nothing when the line is not a JSON object.
std::optional<ReplyLine> ReadReplyLine(std::string_view line);
// The same for the reply to a batch: when "ok": true comes before "value" (as
// servers write it), the value is read at once into `results` as
// ReadBatchReplies reads it and `valueRead` is set, so that a long reply is
// read once; else the caller reads the value's text. `results` keeps its room.
std::optional<ReplyLine> ReadReplyLine(std::string_view line, BatchResults& results);

// A reply's value text as a value of the link (none: empty); a protocol
// error when it is no value of the link.
LinkResult ReadReplyValue(std::string_view value);

// The results in a batch reply's value, one per entry (an entry that is not an
// object is a protocol error); no results when the value is not an array.
BatchResults ReadBatchReplies(std::string_view value);

}  // namespace velmora::cadlink
