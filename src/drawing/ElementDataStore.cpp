#include "drawing/ElementDataStore.h"

namespace velmora {

std::string ElementDataStorePath(const std::string& designFile) { return designFile + ".zmb"; }

std::optional<std::string> ReadElementDataStore(const std::string&, std::int64_t) {
  // The store's file format is read by its own reader; until it is connected
  // here, an existing store answers "nothing kept".
  return std::nullopt;
}

}  // namespace velmora
