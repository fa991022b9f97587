#include "files/ClipboardText.h"

#include <exception>

#include "files/FileBatch.h"
#include "files/FileStreams.h"
#include "files/LineReader.h"
#include "files/TextFile.h"

namespace velmora {
namespace {

// The line end a text uses last: "\r\n", "\n" or "\r"; "\n" when it has none.
std::string_view LastLineEnd(std::string_view text) {
  const std::size_t at = text.find_last_of("\r\n");
  if (at == std::string_view::npos) return "\n";
  if (text[at] == '\r') return "\r";
  return at > 0 && text[at - 1] == '\r' ? "\r\n" : "\n";
}

bool EndsWithLineBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

ClipboardTextResult TransformClipboardText(std::string_view text, PointTransform& transform) {
  ClipboardTextResult result;
  try {
    MemorySource source(text);
    LineReader reader(source);
    StringSink sink;
    result.run = TransformTextStream(reader, sink, transform);
    if (!result.run.ok) return result;
    if (!EndsWithLineBreak(sink.text)) sink.text += LastLineEnd(text);
    result.text = std::move(sink.text);
  } catch (const std::exception& error) {
    // Out of memory for a huge text: nothing is handed back to write.
    result.run.ok = false;
    result.run.error = error.what();
    result.text.clear();
  }
  return result;
}

std::string ClipboardDoneText(const FileTransformResult& run) {
  BatchFileTally tally;
  tally.pointsLeft = run.pointsLeft;
  tally.pointsOutsideArea = run.pointsOutsideArea;
  tally.pointsPastLineLimit = run.pointsPastLineLimit;
  const std::string left = PointsLeftCount(tally);
  if (left.empty()) return kClipboardDoneMessage;
  return std::string(kClipboardDoneMessage) + kLineBreak + kPointsLeftHeading + " " + left;
}

}  // namespace velmora
