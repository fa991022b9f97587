/*
 * Reads a read-only key-value store from one file: the data blocks come first, then a header that
 * ends in an 8-byte trailer giving the header's size and a magic number. Parse reads the trailer,
 * then walks the header with a bounded Cursor through the entry counts, the optional string keys,
 * the block IDs, the deleted IDs, the aliases and the block end offsets. Each array is decoded by
 * ReadUInt32Array, ReadUInt64Offsets or ReadStrings from one of several packed layouts. The store
 * keeps the whole file's bytes plus maps from ID to block index, and FindNumeric cuts a block out
 * of those bytes using its end offset and the previous block's.
 */
#include "drawing/BigTableStore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {

// The last 8 bytes of a store: the header's size (header and these 8 bytes)
// and the magic of the class that wrote it.
constexpr std::uint32_t kNumericMagic = 0xABAB0006;  // TSynBigTable
// The trailer's magic decides whether keys are decimal strings (stringKeys_) or bare 32-bit IDs;
// Parse rejects any other value.
constexpr std::uint32_t kStringMagic = 0xABAB0007;   // TSynBigTableString
constexpr std::size_t kTrailerBytes = 8;
constexpr std::size_t kMinStoreBytes = 16;  // a shorter file holds nothing yet

// How an array of 32-bit integers is laid out (TFileBufferWriterKind).
enum Layout : std::uint8_t {
  kRawUInt32 = 0,
  kVarUInt32 = 1,
  kVarInt32 = 2,
  kSorted = 3,   // first value, then differences (runs of +1 counted)
  kOffsetU = 4,  // first value, a common difference or varuint differences
  kOffsetI = 5,  // the same with signed differences
};
// Codes of the sorted layout.
constexpr std::uint8_t kSortedWordDifference = 0;
constexpr std::uint8_t kSortedWordRun = 254;
constexpr std::uint8_t kSortedByteRun = 255;

// Arrays grow past this many values as they are read, not ahead.
constexpr std::size_t kReserveLimit = 1 << 16;

constexpr unsigned kVarBits = 7;
constexpr std::uint8_t kVarMore = 0x80;
constexpr std::uint8_t kVarValue = 0x7F;
// Shift limits for VarUInt64: with 28, a 32-bit value takes at most five bytes (shifts 0, 7, 14,
// 21, 28); with 63, a 64-bit value takes at most ten.
constexpr unsigned kMaxVarShift32 = 28;
constexpr unsigned kMaxVarShift64 = 63;

// Bounded reading of the header; every read fails past the end.
class Cursor {
 public:
  Cursor(const char* begin, const char* end) : p_(begin), end_(end) {}

  std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
  bool Byte(std::uint8_t& out) {
    if (p_ >= end_) return false;
    out = static_cast<std::uint8_t>(*p_++);
    return true;
  }
  bool UInt32(std::uint32_t& out) {
    if (Left() < 4) return false;
    std::uint8_t b[4];
    std::memcpy(b, p_, 4);
    p_ += 4;
    // The value is assembled from the bytes least significant first, so the result does not depend
    // on the host's byte order.
    out = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return true;
  }
  bool UInt16(std::uint32_t& out) {
    if (Left() < 2) return false;
    out = std::uint32_t{static_cast<std::uint8_t>(p_[0])} | std::uint32_t{static_cast<std::uint8_t>(p_[1])} << 8;
    p_ += 2;
    return true;
  }
  // Seven bits a byte, least significant first, the high bit marking more.
  bool VarUInt64(std::uint64_t& out, unsigned maxShift = kMaxVarShift64) {
    out = 0;
    for (unsigned shift = 0;; shift += kVarBits) {
      std::uint8_t b = 0;
      // The shift is checked only once a byte is present, so a value needing more bytes than
      // maxShift allows fails instead of shifting past the integer's width.
      if (!Byte(b) || shift > maxShift) return false;
      out |= std::uint64_t{static_cast<std::uint8_t>(b & kVarValue)} << shift;
      if (!(b & kVarMore)) return true;
    }
  }
  bool VarUInt32(std::uint32_t& out) {
    std::uint64_t v = 0;
    if (!VarUInt64(v, kMaxVarShift32)) return false;
    // Bits above 32 that a fifth byte can carry are dropped by this cast.
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  // 0 -> 0, 1 -> 1, 2 -> -1, 3 -> 2, 4 -> -2 ...
  bool VarInt32(std::uint32_t& out) {
    std::uint32_t v = 0;
    if (!VarUInt32(v)) return false;
    // For negatives, 0u - (v >> 1) gives the two's-complement bits in the unsigned result: v = 4
    // yields 0xFFFFFFFE, which reads as -2.
    out = (v & 1) ? (v >> 1) + 1 : 0u - (v >> 1);
    return true;
  }
  // A chunk: its length (32 bits), then that many bytes.
  bool Chunk(Cursor& chunk) {
    std::uint32_t length = 0;
    // A length larger than what remains fails. Otherwise the outer cursor skips the whole chunk,
    // however much of it the caller later reads.
    if (!UInt32(length) || length > Left()) return false;
    chunk = Cursor(p_, p_ + length);
    p_ += length;
    return true;
  }
  bool Bytes(std::size_t count, std::string& out) {
    if (count > Left()) return false;
    out.assign(p_, count);
    p_ += count;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// The sorted layout of one chunk: the first value, then per code a
// difference (1..253, or 0 and a 16-bit one) or a run of values one apart.
bool ReadSortedChunk(Cursor& c, std::size_t count, std::vector<std::uint32_t>& values) {
  // Each chunk restarts from its own full 32-bit first value. Trace: first value 100; code 3 gives
  // 103; code 255 with byte 2 gives 104 and 105; code 0 with the 16-bit value 300 gives 405.
  std::uint32_t v = 0;
  if (!c.UInt32(v)) return false;
  const auto add = [&](std::uint32_t value) {
    // add refuses any value beyond `count`, so a chunk that decodes to more values than the array
    // declares fails the whole read.
    if (values.size() >= count) return false;
    values.push_back(value);
    return true;
  };
  if (!add(v)) return false;
  std::uint8_t code = 0;
  while (c.Byte(code)) {
    std::uint32_t n = 0;
    if (code == kSortedWordDifference || code == kSortedWordRun) {
      if (!c.UInt16(n)) return false;
    } else if (code == kSortedByteRun) {
      std::uint8_t b = 0;
      if (!c.Byte(b)) return false;
      n = b;
    }
    if (code == kSortedWordRun || code == kSortedByteRun) {
      for (std::uint32_t i = 0; i < n; ++i)
        if (!add(++v)) return false;
    } else {
      v += code == kSortedWordDifference ? n : code;
      if (!add(v)) return false;
    }
  }
  return true;
}

// An array of 32-bit integers that must hold `expected` values.
bool ReadUInt32Array(Cursor& c, std::size_t expected, std::vector<std::uint32_t>& values) {
  values.clear();
  std::uint32_t count = 0;
  // The stored count must equal the count the caller already knows from elsewhere in the header,
  // so parallel arrays of different lengths are rejected.
  if (!c.VarUInt32(count) || count != expected) return false;
  if (count == 0) return true;
  std::uint8_t layout = 0;
  if (!c.Byte(layout)) return false;
  // Reserving at most 65536 values keeps a forged count from allocating memory before the bytes
  // that would back it are seen.
  values.reserve(std::min<std::size_t>(count, kReserveLimit));
  if (layout == kOffsetU || layout == kOffsetI) {
    std::uint32_t first = 0, difference = 0;
    if (!c.VarUInt32(first)) return false;
    values.push_back(first);
    if (count == 1) return true;
    if (!c.VarUInt32(difference)) return false;
    // A non-zero common difference builds an arithmetic series with no further bytes: first 5,
    // difference 3, count 4 gives 5, 8, 11, 14. A zero difference falls through to chunks of
    // differences, each added to the previous value.
    if (difference != 0) {
      while (values.size() < count) values.push_back(values.back() + difference);
      return true;
    }
  }
  if (layout == kRawUInt32) {
    // Checking the byte count up front makes a short raw array fail instead of returning fewer
    // than count values.
    if (c.Left() / 4 < count) return false;
    std::uint32_t v = 0;
    while (values.size() < count && c.UInt32(v)) values.push_back(v);
    return true;
  }
  // Layout codes beyond the six known ones are rejected; every layout left at this point is read
  // from chunks.
  if (layout > kOffsetI) return false;
  while (values.size() < count) {
    Cursor chunk(nullptr, nullptr);
    if (!c.Chunk(chunk)) return false;
    if (layout == kSorted) {
      if (!ReadSortedChunk(chunk, count, values)) return false;
      // The sorted reader appends to the same vector, so the outer loop keeps taking chunks until
      // count values exist.
      continue;
    }
    while (values.size() < count && chunk.Left() > 0) {
      std::uint32_t v = 0;
      if (!(layout == kVarUInt32 || layout == kOffsetU ? chunk.VarUInt32(v) : chunk.VarInt32(v))) return false;
      // In the offset layouts each chunk value is a difference from the previous value, which
      // always exists because the first value was pushed above.
      values.push_back(layout == kOffsetU || layout == kOffsetI ? values.back() + v : v);
    }
  }
  return true;
}

// End offsets as 64-bit values: the first, then a common difference or
// varuint64 differences in chunks.
bool ReadUInt64Offsets(Cursor& c, std::size_t expected, std::vector<std::uint64_t>& values) {
  values.clear();
  std::uint32_t count = 0;
  std::uint8_t offsets = 0;
  if (!c.VarUInt32(count) || count != expected) return false;
  if (count == 0) return true;
  if (!c.Byte(offsets)) return false;
  values.reserve(std::min<std::size_t>(count, kReserveLimit));
  std::uint64_t v = 0;
  // A non-zero flag means differences follow: a varuint64 first value, then a 32-bit common
  // difference, or chunks of varuint64 differences when that difference is 0. A zero flag means
  // chunks of absolute offsets.
  if (offsets) {
    std::uint32_t difference = 0;
    if (!c.VarUInt64(v)) return false;
    values.push_back(v);
    if (count == 1) return true;
    if (!c.VarUInt32(difference)) return false;
    if (difference != 0) {
      while (values.size() < count) values.push_back(values.back() + difference);
      return true;
    }
  }
  while (values.size() < count) {
    Cursor chunk(nullptr, nullptr);
    if (!c.Chunk(chunk)) return false;
    while (values.size() < count && chunk.Left() > 0) {
      if (!chunk.VarUInt64(v)) return false;
      values.push_back(offsets ? values.back() + v : v);
    }
  }
  return true;
}

// Strings: their count, a fixed size (0: each has its own varuint length),
// then chunks of strings.
bool ReadStrings(Cursor& c, std::size_t expected, std::vector<std::string>& values) {
  values.clear();
  std::uint32_t count = 0, fixedSize = 0;
  if (!c.VarUInt32(count) || count != expected) return false;
  if (count == 0) return true;
  // A fixed size of 4, for example, means each string is exactly 4 bytes with no length before it.
  if (!c.VarUInt32(fixedSize)) return false;
  values.reserve(std::min<std::size_t>(count, kReserveLimit));
  while (values.size() < count) {
    Cursor chunk(nullptr, nullptr);
    if (!c.Chunk(chunk)) return false;
    while (values.size() < count && chunk.Left() > 0) {
      std::uint32_t length = fixedSize;
      if (fixedSize == 0 && !chunk.VarUInt32(length)) return false;
      std::string text;
      if (!chunk.Bytes(length, text)) return false;
      values.push_back(std::move(text));
    }
  }
  return true;
}

}  // namespace

std::optional<BigTableStore> BigTableStore::Open(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The size is checked before anything is read, so an oversized file is never loaded into memory.
  if (error || size > kMaxBigTableBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() catches a read error after opening; reaching end of file alone is not a failure.
  if (in.bad()) return std::nullopt;
  return Parse(std::move(bytes));
}

std::optional<BigTableStore> BigTableStore::Parse(std::string bytes) {
  // The size is checked again for callers that pass bytes directly, without going through Open.
  if (bytes.size() > kMaxBigTableBytes) return std::nullopt;
  BigTableStore store;
  if (bytes.size() < kMinStoreBytes) return store;  // the library starts such a file anew
  store.bytes_ = std::move(bytes);
  const std::string& b = store.bytes_;
  // The file is at least 16 bytes here, so both trailer reads succeed and their results need no
  // check.
  Cursor trailer(b.data() + b.size() - kTrailerBytes, b.data() + b.size());
  std::uint32_t headerSize = 0, magic = 0;
  trailer.UInt32(headerSize);
  trailer.UInt32(magic);
  // The header must be larger than the trailer alone and must fit in the file; dataEnd_ then marks
  // where block data stops and the header begins.
  if ((magic != kNumericMagic && magic != kStringMagic) || headerSize <= kTrailerBytes || headerSize > b.size())
    return std::nullopt;
  store.stringKeys_ = magic == kStringMagic;
  store.dataEnd_ = b.size() - headerSize;
  // The header cursor stops before the trailer, so header reads cannot run into it.
  Cursor c(b.data() + store.dataEnd_, b.data() + b.size() - kTrailerBytes);

  std::uint32_t count = 0, deletedCount = 0, aliasCount = 0;
  if (!c.VarUInt32(count) || !c.VarUInt32(deletedCount) || !c.VarUInt32(aliasCount)) return std::nullopt;
  // Each entry takes a byte of the data or of the header at least.
  if (count > b.size() || deletedCount + std::uint64_t{aliasCount} > count) return std::nullopt;
  std::vector<std::uint32_t> keyIds;
  std::vector<std::string> keys;
  if (store.stringKeys_) {
    std::uint32_t keyCount = 0;
    // A copy of the cursor reads the key count without consuming it, because ReadUInt32Array reads
    // that same count again itself.
    Cursor peek = c;
    if (!peek.VarUInt32(keyCount) || keyCount != count - deletedCount - aliasCount) return std::nullopt;
    // (the check that the string table's own reader makes)
    if (!ReadUInt32Array(c, keyCount, keyIds) || !ReadStrings(c, keyCount, keys)) return std::nullopt;
  }
  // Live entries are all stored blocks minus the deleted ones and minus the alias blocks.
  store.count_ = count - deletedCount - aliasCount;
  // With no blocks there is nothing more to read; ends_ stays empty and every lookup misses.
  if (count == 0) return store;

  std::uint32_t currentId = 0;
  std::vector<std::uint32_t> ids, aliasSources, aliasTargets;
  std::uint8_t offsets64 = 0;
  // The header's order is fixed: the current ID (0 is rejected), block IDs, deleted IDs, alias
  // sources, alias targets, then the byte choosing 64-bit or 32-bit end offsets.
  if (!c.VarUInt32(currentId) || currentId == 0 || !ReadUInt32Array(c, count, ids) ||
      !ReadUInt32Array(c, deletedCount, store.deleted_) || !ReadUInt32Array(c, aliasCount, aliasSources) ||
      !ReadUInt32Array(c, aliasCount, aliasTargets) || !c.Byte(offsets64))
    return std::nullopt;
  if (offsets64) {
    if (!ReadUInt64Offsets(c, count, store.ends_)) return std::nullopt;
  } else {
    std::vector<std::uint32_t> ends;
    if (!ReadUInt32Array(c, count, ends)) return std::nullopt;
    store.ends_.assign(ends.begin(), ends.end());
  }
  // emplace keeps the first block for an ID that appears twice; duplicates in aliases_ and keys_
  // below are handled the same way.
  for (std::size_t i = 0; i < ids.size(); ++i) store.index_.emplace(ids[i], i);
  // Sorted so that FindNumeric can test for deletion with binary_search.
  std::sort(store.deleted_.begin(), store.deleted_.end());
  for (std::size_t i = 0; i < aliasSources.size(); ++i) store.aliases_.emplace(aliasSources[i], aliasTargets[i]);
  for (std::size_t i = 0; i < keys.size(); ++i) store.keys_.emplace(std::move(keys[i]), keyIds[i]);
  return store;
}

std::optional<std::string> BigTableStore::FindNumeric(std::uint32_t id) const {
  // Deletion is tested on the ID as asked, before any alias redirects it to another block.
  if (std::binary_search(deleted_.begin(), deleted_.end(), id)) return std::nullopt;
  if (const auto alias = aliases_.find(id); alias != aliases_.end()) id = alias->second;
  const auto found = index_.find(id);
  if (found == index_.end()) return std::nullopt;
  const std::size_t i = found->second;
  // A block runs from the previous block's end (0 for the first block) to its own end: with ends_
  // {10, 25}, block 1 covers bytes 10 to 25, 15 bytes long.
  const std::uint64_t begin = i == 0 ? 0 : ends_[i - 1];
  const std::uint64_t end = ends_[i];
  // An end past dataEnd_ would reach into the header, and a begin past the end gives no block;
  // both count as not found.
  if (begin > end || end > dataEnd_) return std::nullopt;
  return bytes_.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::optional<std::string> BigTableStore::Find(std::int64_t id) const {
  if (stringKeys_) {
    // String-keyed stores hold IDs as decimal text, so -1 is looked up as the key "-1", and the
    // key yields the numeric ID to find.
    const auto key = keys_.find(std::to_string(id));
    if (key == keys_.end()) return std::nullopt;
    return FindNumeric(key->second);
  }
  // In a numeric store an ID outside 0..UINT32_MAX, including -1, cannot be present.
  if (id < 0 || id > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return FindNumeric(static_cast<std::uint32_t>(id));
}

std::size_t BigTableStore::Count() const { return count_; }

}  // namespace velmora
