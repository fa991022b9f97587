#pragma once
// The ".zmb" store beside a MicroStation design file: texts kept under the
// IDs of the file's elements (-1 for the design file itself), written by the
// big-table file store of the Synopse mORMot library (TSynBigTable, or
// TSynBigTableString with the IDs as decimal keys). Read only; the layout is
// in docs/zmb-store.md. A file that is not such a store, or is cut or damaged,
// opens as nothing; a file shorter than 16 bytes is an empty store, as the
// library takes it; an entry whose data lies outside the file is not found.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

// A store larger than this is not read.
inline constexpr std::uintmax_t kMaxBigTableBytes = std::uintmax_t{256} << 20;

class BigTableStore {
 public:
  // The store in `path`; nullopt when it is missing, too large or not a store.
  static std::optional<BigTableStore> Open(const std::string& path);
  // The store held in `bytes` (a whole file).
  static std::optional<BigTableStore> Parse(std::string bytes);

  // The text stored under `id` (bytes as written); nullopt when there is none
  // (never stored, deleted, or its data outside the file).
  std::optional<std::string> Find(std::int64_t id) const;

  // Number of entries, deleted ones not counted.
  std::size_t Count() const;

 private:
  std::optional<std::string> FindNumeric(std::uint32_t id) const;

  std::string bytes_;
  std::uint64_t dataEnd_ = 0;               // the data blocks end where the header starts
  std::vector<std::uint64_t> ends_;         // end offset of each block, in file order
  std::unordered_map<std::uint32_t, std::size_t> index_;  // ID -> block
  std::vector<std::uint32_t> deleted_;                     // sorted
  std::unordered_map<std::uint32_t, std::uint32_t> aliases_;  // updated ID -> ID of its new block
  std::size_t count_ = 0;
  bool stringKeys_ = false;
  std::unordered_map<std::string, std::uint32_t> keys_;    // TSynBigTableString: key -> ID
};

}  // namespace velmora
