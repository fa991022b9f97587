// libFuzzer target: the text coordinate file reader and line rewriter.
// Checks: no crash or hang; refused points leave the file byte for byte as it
// was; line ends are never changed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/FileStreams.h"
#include "files/TextFile.h"
#include "files_fuzz_support.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const ExtentWindow window = (flags & 1) ? ExtentWindow{} : ExtentWindow{5000000, 7000000, 6500000, 8000000};
  const std::size_t step = 1 + (flags >> 3);

  {
    fuzz::EitherTransform refuse(window, true, false);
    fuzz::PieceSource source(bytes, step);
    LineReader reader(source);
    StringSink sink;
    const FileTransformResult result = TransformTextStream(reader, sink, refuse);
    if (!result.ok || sink.text != bytes) std::abort();
  }
  {
    // Results outside a target area (when set) keep their tokens and are counted.
    const ExtentWindow area = (flags & 4) ? ExtentWindow{-1e6, -1e6, 1e6, 1e6} : ExtentWindow{};
    fuzz::EitherTransform move(window, false, (flags & 2) != 0, area);
    fuzz::PieceSource source(bytes, step);
    LineReader reader(source);
    StringSink sink;
    const FileTransformResult result = TransformTextStream(reader, sink, move);
    if (!result.ok || fuzz::LineEnds(sink.text) != fuzz::LineEnds(bytes)) std::abort();
    if (result.pointsOutsideArea + result.pointsPastLineLimit > result.pointsLeft) std::abort();
    if (area.IsEmpty() && result.pointsOutsideArea != 0) std::abort();
  }
  {
    fuzz::PieceSource source(bytes, step);
    LineReader reader(source);
    FindFirstPairInText(reader, window);
  }
  return 0;
}
