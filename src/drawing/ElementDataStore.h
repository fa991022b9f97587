#pragma once
// The program's attached data of MicroStation elements kept beside the design
// file in a key-value store "<design file>.zmb": the text of each element
// under its element ID, the design file's own under -1. When the store
// exists it alone answers; the elements' attached data are not asked then.
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// The element ID under which the design file's own data are kept.
inline constexpr std::int64_t kDesignFileDataId = -1;

// "<designFile>.zmb".
std::string ElementDataStorePath(const std::string& designFile);

// The text kept under `elementId` in the store of `designFile`
// (drawing/BigTableStore.h); nullopt when the store holds nothing under it or
// cannot be read. Call it only when the store exists. The store read last is
// kept while its file stays unchanged.
std::optional<std::string> ReadElementDataStore(const std::string& designFile, std::int64_t elementId);

}  // namespace velmora
