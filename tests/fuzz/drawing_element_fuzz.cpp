// libFuzzer target: the element dump reader. Checks: no crash, no hang, no
// leak; reading in small chunks gives what reading from memory gives.
#include <cstdint>
#include <cstdlib>

#include "drawing/ElementDump.h"
#include "drawing_fuzz_support.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto inMemory = ReadElementDumpText(bytes);
  const auto chunked = fuzz::ReadInChunks(bytes, chunk, [](DumpLines& lines) { return ReadElementDump(lines); });
  if (fuzz::Describe(inMemory) != fuzz::Describe(chunked)) std::abort();
  return 0;
}
