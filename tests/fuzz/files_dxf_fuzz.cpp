// libFuzzer target: the DXF reader and rewriter. Checks: no crash or hang; the
// line ends are never changed and the number of lines stays the same, whether
// points are transformed or refused; only a binary DXF is refused, with nothing written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/DxfFile.h"
#include "files/FileStreams.h"
#include "files_fuzz_support.h"

using namespace velmora;

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t step = 1 + (flags >> 2);
  for (bool refuse : {true, false}) {
    fuzz::EitherTransform transform(ExtentWindow{}, refuse, false);
    fuzz::PieceSource source(bytes, step);
    LineReader reader(source);
    StringSink sink;
    const FileTransformResult result = TransformDxfStream(reader, sink, transform);
    if (!result.ok) {
      if (bytes.substr(0, kBinarySentinel.size()) != kBinarySentinel || !sink.text.empty()) std::abort();
      continue;
    }
    if (fuzz::LineEnds(sink.text) != fuzz::LineEnds(bytes)) std::abort();
    const bool lastLineOpen = !bytes.empty() && bytes.back() != '\n';
    const bool outLastLineOpen = !sink.text.empty() && sink.text.back() != '\n';
    if (lastLineOpen != outLastLineOpen) std::abort();
  }
  fuzz::PieceSource source(bytes, step);
  LineReader reader(source);
  FindFirstPointInDxf(reader);
  return 0;
}
