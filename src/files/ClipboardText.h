#pragma once
// The clipboard's coordinates transformed as a text file is: the text goes
// through the text-file transformer line by line and comes back with only its
// coordinates changed. Every other character is kept as it was (the text is
// UTF-8 in and UTF-8 out; Polish letters and any other characters survive),
// every line keeps its own line end, and the result ends with a line break.
// The clipboard itself is the caller's: on failure there is nothing to write,
// so the clipboard stays as it was.
#include <string>
#include <string_view>

#include "common/PointTransform.h"
#include "files/FileTransformResult.h"

namespace velmora {

inline constexpr const char* kClipboardDoneMessage = "Schowek przetransformowany.";
inline constexpr const char* kClipboardFailedMessage =
    "Wystąpił błąd podczas transformacji współrzędnych w schowku.";

struct ClipboardTextResult {
  // ok, the error when it failed, and the points transformed and left.
  FileTransformResult run;
  // The text to put on the clipboard; empty unless run.ok.
  std::string text;
};

// Transforms the coordinates of `text` with the prepared `transform`. A last
// line without a line break gets the text's own line end (the last one it
// holds), or "\n" when it has none; an empty text gives one empty line.
ClipboardTextResult TransformClipboardText(std::string_view text, PointTransform& transform);

// The closing message: kClipboardDoneMessage, then, when points were left
// untransformed, how many and why.
std::string ClipboardDoneText(const FileTransformResult& run);

}  // namespace velmora
