/*
 * Entry points for DXF work: rewriting a stream or file through a DxfRewriter with a
 * transformation, and finding the first point that would be transformed by running the same
 * rewriter with no transformation into a sink that discards output.
 */
#include "files/DxfFile.h"

#include <array>
#include <charconv>

#include "files/DxfRewriter.h"

namespace velmora {

int DxfGroupCode(std::string_view codeLine) {
  constexpr int kNotACode = -1;
  // No integer has more characters than this; a longer line is no group code.
  constexpr std::size_t kLongestCode = 24;
  std::array<char, kLongestCode> digits{};
  std::size_t count = 0;
  for (char c : codeLine) {
    // Spaces anywhere in the line are dropped, so " 10" gives 10; a tab stays in the text and
    // makes the line no code.
    if (c == ' ') continue;
    if (count == digits.size()) return kNotACode;
    digits[count++] = c;
  }
  const char* begin = digits.data();
  const char* end = digits.data() + count;
  if (begin != end && *begin == '+') ++begin;
  int code = kNotACode;
  const auto [ptr, ec] = std::from_chars(begin, end, code);
  // An empty or all-blank line, a lone "+", or trailing non-digits give -1.
  if (ec != std::errc() || ptr != end || begin == end) return kNotACode;
  return code;
}

FileTransformResult TransformDxfStream(LineReader& reader, OutputSink& sink, PointTransform& transform,
                                       const FileRunControl& control) {
  DxfRewriter rewriter(reader, sink, &transform, control);
  return rewriter.Run();
}

FileTransformResult TransformDxfFile(const std::filesystem::path& source,
                                     const std::filesystem::path& destination,
                                     PointTransform& transform) {
  return StreamFile(source, destination, [&](LineReader& reader, OutputSink& sink) {
    return TransformDxfStream(reader, sink, transform);
  });
}

std::optional<PlanePoint> FindFirstPointInDxf(LineReader& reader) {
  NullSink sink;
  DxfRewriter rewriter(reader, sink, nullptr);
  // The result is ignored; only found matters, and the stop at the first point leaves the rest of
  // the input unread.
  rewriter.Run();
  return rewriter.found;
}

std::optional<PlanePoint> FindFirstPointInDxfFile(const std::filesystem::path& path) {
  FileSource input;
  if (!input.Open(path)) return std::nullopt;
  LineReader reader(input);
  return FindFirstPointInDxf(reader);
}

}  // namespace velmora
