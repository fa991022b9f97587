// libFuzzer target: the ".zmb" big-table store. Checks: no crash, no hang, no
// leak; every text found lies within the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drawing/BigTableStore.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto store = BigTableStore::Parse(bytes);
  if (!store) return 0;
  constexpr std::int64_t kIds[] = {-1, 0, 1, 2, 3, 100, 65536, 1234567890123};
  for (std::int64_t id : kIds) {
    const auto text = store->Find(id);
    if (text && text->size() > size) std::abort();
  }
  return 0;
}
