// The ".zmb" store: texts found by element ID in stores written here by a
// small writer of the big-table layout (integer IDs and decimal string keys,
// runs of IDs, deleted and updated entries, both offset layouts), and damaged
// files that open as nothing or find nothing, without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "drawing/BigTableStore.h"
#include "drawing/ElementDataStore.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// The trailer's last word: WriteStore writes kStrings for a store with a string table and kNumeric
// otherwise, and a store patched to another value is expected not to parse.
constexpr std::uint32_t kNumeric = 0xABAB0006;
constexpr std::uint32_t kStrings = 0xABAB0007;

struct Block {
  std::uint32_t id;
  std::string data;
};

struct StoreSpec {
  std::vector<Block> blocks;  // in file order, IDs increasing
  // IDs of deleted entries, written as a sorted list in the same way as the block IDs.
  std::vector<std::uint32_t> deleted;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> aliases;  // updated ID -> ID of its new block
  std::map<std::string, std::uint32_t> keys;                     // string table: key -> ID
  // When set, entries are found through the decimal keys in keys rather than by block ID.
  bool stringTable = false;
  bool offsets64 = false;
};

// Writes the big-table layout: data blocks, then the header, its size and the magic.
class Writer {
 public:
  // The bytes written so far; every method appends to it, with multi-byte values written lowest
  // byte first.
  std::string out;
  // Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300 gives
  // 0xAC 0x02, and values up to 127 take a single byte.
  void Var(std::uint64_t v) {
    while (v > 0x7F) {
      out += static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    out += static_cast<char>(v);
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  }
  // Only the low two bytes of v are written.
  void U16(std::uint32_t v) {
    out += static_cast<char>(v);
    out += static_cast<char>(v >> 8);
  }
  // A length-prefixed block: the body's size as four bytes, then the body itself.
  void Chunk(const Writer& body) {
    U32(static_cast<std::uint32_t>(body.out.size()));
    out += body.out;
  }
  // Sorted: the first value, then differences, runs of +1 as counts.
  void Sorted(const std::vector<std::uint32_t>& values) {
    // The count comes first, and an empty list is nothing more. The IDs 1, 2, 3, 10, 300, 301 to
    // 700 give U32 1, then FF 02 for the run to 3, the byte 7 for the step to 10, 0 and U16 290
    // for the step to 300, and FE with U16 400 for the run to 700.
    Var(values.size());
    if (values.empty()) return;
    out += '\3';
    Writer body;
    body.U32(values[0]);
    std::uint32_t run = 0;
    // A pending run of +1 steps is written before any other step and once more at the end; up to
    // 255 fits a byte after FF, and longer runs take FE and two bytes.
    const auto flush = [&] {
      if (run == 0) return;
      if (run <= 255) {
        body.out += '\xFF';
        body.out += static_cast<char>(run);
      } else {
        body.out += '\xFE';
        body.U16(run);
      }
      run = 0;
    };
    for (std::size_t i = 1; i < values.size(); ++i) {
      // Unsigned difference: the values come in increasing order, so each step is at least 1.
      const std::uint32_t d = values[i] - values[i - 1];
      if (d == 1) {
        ++run;
        continue;
      }
      flush();
      // Steps of 2 to 253 take one byte, below the marker bytes FE and FF; larger steps are
      // written as 0 followed by two bytes.
      if (d >= 1 && d <= 253) {
        body.out += static_cast<char>(d);
      } else {
        body.out += '\0';
        body.U16(d);
      }
    }
    flush();
    Chunk(body);
  }
  // The count, a tag byte, then a chunk with every value as a varuint; an empty list is the count
  // alone.
  void VarArray(const std::vector<std::uint32_t>& values) {
    Var(values.size());
    if (values.empty()) return;
    out += '\1';
    Writer body;
    for (std::uint32_t v : values) body.Var(v);
    Chunk(body);
  }
  // End offsets: the first, then a common difference, or 0 and the differences.
  void Offsets(const std::vector<std::uint64_t>& ends, bool wide) {
    // Reads ends[0], so it needs at least one end. The ends are cumulative: blocks of three bytes
    // give 3, 6, 9, 12, written as the count 4, the tag, 3 and the common difference 3, with
    // nothing after; when any step differs, common is written as 0 and a chunk holds every step.
    Var(ends.size());
    out += wide ? '\1' : '\4';
    Var(ends[0]);
    if (ends.size() == 1) return;
    std::uint64_t common = ends[1] - ends[0];
    for (std::size_t i = 1; i < ends.size(); ++i)
      if (ends[i] - ends[i - 1] != common) common = 0;
    Var(common);
    if (common != 0) return;
    Writer body;
    for (std::size_t i = 1; i < ends.size(); ++i) body.Var(ends[i] - ends[i - 1]);
    Chunk(body);
  }
};

std::string WriteStore(const StoreSpec& layout) {
  // The file is the blocks' bytes back to back, then the header, then an eight-byte trailer
  // holding the header size and the magic; each block's end offset is taken as the data grows.
  Writer file, h;
  std::vector<std::uint32_t> ids;
  std::vector<std::uint64_t> ends;
  for (const Block& b : layout.blocks) {
    file.out += b.data;
    ids.push_back(b.id);
    ends.push_back(file.out.size());
  }
  // The header opens with the counts of blocks, deleted entries and aliases.
  h.Var(layout.blocks.size());
  h.Var(layout.deleted.size());
  h.Var(layout.aliases.size());
  if (layout.stringTable) {
    std::vector<std::uint32_t> keyIds;
    Writer strings;
    // Keys come in the map's string order, so the key IDs and the strings stay in step;
    // "1234567890123" sorts before "42".
    for (const auto& [key, id] : layout.keys) {
      keyIds.push_back(id);
      strings.Var(key.size());
      strings.out += key;
    }
    h.VarArray(keyIds);
    h.Var(layout.keys.size());
    if (!layout.keys.empty()) {
      h.Var(0);  // strings of their own lengths
      h.Chunk(strings);
    }
  }
  // Without blocks the header holds only the counts and any string table: no ID lists and no
  // offsets.
  if (!layout.blocks.empty()) {
    h.Var(*std::max_element(ids.begin(), ids.end()));
    h.Sorted(ids);
    h.Sorted(layout.deleted);
    std::vector<std::uint32_t> sources, targets;
    for (const auto& [from, to] : layout.aliases) {
      sources.push_back(from);
      targets.push_back(to);
    }
    h.Sorted(sources);
    h.VarArray(targets);
    h.out += layout.offsets64 ? '\1' : '\0';
    h.Offsets(ends, layout.offsets64);
  }
  file.out += h.out;
  // The size counts the header plus the eight trailer bytes, so a size of 8 means an empty header.
  file.U32(static_cast<std::uint32_t>(h.out.size() + 8));
  file.U32(layout.stringTable ? kStrings : kNumeric);
  return file.out;
}

// The asterisks, id % 7 of them, make the texts vary in length, so NumericStore's offset steps are
// not all equal and go into a chunk.
std::string Id(std::uint32_t id) { return "Nr=" + std::to_string(id) + ";Opis=studnia " + std::string(id % 7, '*'); }

StoreSpec NumericStore() {
  StoreSpec layout;
  // A run 1..3, a small step, a word-sized step and a long run after it.
  for (std::uint32_t id : {1u, 2u, 3u, 10u, 300u}) layout.blocks.push_back({id, Id(id)});
  for (std::uint32_t id = 301; id <= 700; ++id) layout.blocks.push_back({id, Id(id)});
  return layout;
}

TEST(BigTableStore, TextsFoundByIdInEachLayout) {
  struct Case {
    const char* name;
    StoreSpec layout;
    std::vector<std::pair<std::int64_t, std::optional<std::string>>> lookups;
  };
  StoreSpec wide = NumericStore();
  // The same blocks with their offsets in the wide layout.
  wide.offsets64 = true;
  StoreSpec fixed;  // every block of one length: a common offset difference
  for (std::uint32_t id = 5; id <= 8; ++id) fixed.blocks.push_back({id, "XD" + std::to_string(id)});
  StoreSpec keyed;
  keyed.stringTable = true;
  keyed.blocks = {{1, "Plik=mapa.dgn"}, {2, "Nr=7"}, {3, ""}};
  keyed.keys = {{"-1", 1}, {"1234567890123", 2}, {"42", 3}};
  // In the integer store, IDs between blocks, past the last block, 0 and -1 find nothing; in the
  // keyed store blocks are reached only through their keys, so 1 and 2 find nothing.
  const std::vector<Case> cases{
      {"integer IDs", NumericStore(),
       {{1, Id(1)}, {3, Id(3)}, {10, Id(10)}, {300, Id(300)}, {700, Id(700)}, {4, std::nullopt},
        {701, std::nullopt}, {-1, std::nullopt}, {0, std::nullopt}}},
      {"64-bit offsets", wide, {{2, Id(2)}, {555, Id(555)}}},
      {"fixed-size blocks", fixed, {{5, "XD5"}, {8, "XD8"}, {9, std::nullopt}}},
      {"decimal keys", keyed,
       {{-1, "Plik=mapa.dgn"}, {1234567890123, "Nr=7"}, {42, ""}, {1, std::nullopt}, {2, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto store = BigTableStore::Parse(WriteStore(c.layout));
    ASSERT_TRUE(store.has_value());
    for (const auto& [id, text] : c.lookups) EXPECT_EQ(store->Find(id), text) << id;
  }
}

TEST(BigTableStore, DeletedEntriesAreGoneAndUpdatedOnesGiveTheirNewText) {
  StoreSpec layout;
  layout.blocks = {{1, "stary"}, {2, "usuniety"}, {3, "nowy"}, {4, "inny"}};
  layout.deleted = {2};
  layout.aliases = {{1, 3}};
  const auto store = BigTableStore::Parse(WriteStore(layout));
  ASSERT_TRUE(store.has_value());
  // Entry 1 gives the text of its new block 3, the deleted entry 2 is gone, and the store counts 2
  // entries of its four blocks.
  EXPECT_EQ(store->Find(1), "nowy");
  EXPECT_EQ(store->Find(2), std::nullopt);
  EXPECT_EQ(store->Find(4), "inny");
  EXPECT_EQ(store->Count(), 2u);

  // The same blocks reached through keys: the alias and the deletion still apply.
  layout.stringTable = true;
  layout.keys = {{"-1", 1}, {"77", 4}};
  const auto keyed = BigTableStore::Parse(WriteStore(layout));
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(keyed->Find(-1), "nowy");
  EXPECT_EQ(keyed->Find(77), "inny");
}

TEST(BigTableStore, OpensTheFileBesideTheDrawing) {
  const auto folder = test::MakeScratchFolder("zmb");
  const std::string path = (folder / "mapa.dgn.zmb").string();
  std::ofstream(path, std::ios::binary) << WriteStore(NumericStore());
  const auto store = BigTableStore::Open(path);
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->Find(10), Id(10));
  // A missing file gives no store at all, unlike the short inputs below.
  EXPECT_FALSE(BigTableStore::Open((folder / "brak.dgn.zmb").string()).has_value());
  // A file shorter than 16 bytes (a new store) holds nothing.
  for (const std::string& bytes : {std::string(), WriteStore(StoreSpec{}), std::string(15, 'x')}) {
    const auto none = BigTableStore::Parse(bytes);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->Find(1), std::nullopt);
    EXPECT_EQ(none->Count(), 0u);
  }
}

TEST(BigTableStore, TheDesignFilesStoreAnswersByElementIdAndFollowsItsFile) {
  const auto folder = test::MakeScratchFolder("zmb");
  const std::string design = (folder / "mapa.dgn").string();
  StoreSpec layout;
  layout.stringTable = true;
  layout.blocks = {{1, "Plik=mapa"}, {2, "Nr=7"}};
  layout.keys = {{"-1", 1}, {"4711", 2}};
  std::ofstream(ElementDataStorePath(design), std::ios::binary) << WriteStore(layout);
  // The lookup by kDesignFileDataId is expected to reach the block under key "-1".
  EXPECT_EQ(ReadElementDataStore(design, kDesignFileDataId), "Plik=mapa");
  EXPECT_EQ(ReadElementDataStore(design, 4711), "Nr=7");
  EXPECT_EQ(ReadElementDataStore(design, 4712), std::nullopt);
  // The store written anew is read anew.
  layout.blocks[1].data = "Nr=8;Opis=studnia";
  std::ofstream(ElementDataStorePath(design), std::ios::binary | std::ios::trunc) << WriteStore(layout);
  EXPECT_EQ(ReadElementDataStore(design, 4711), "Nr=8;Opis=studnia");
  // A drawing with no store beside it finds nothing.
  EXPECT_EQ(ReadElementDataStore((folder / "brak.dgn").string(), kDesignFileDataId), std::nullopt);
}

TEST(BigTableStore, DamagedFilesOpenAsNothingOrFindNothing) {
  const std::string good = WriteStore(NumericStore());
  // Overwrites four bytes, lowest first, starting fromEnd bytes before the end: 4 hits the magic,
  // 8 the header size.
  const auto patched = [&good](std::size_t fromEnd, std::uint32_t value) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[s.size() - fromEnd + i] = static_cast<char>(value >> (8 * i));
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> unreadable{
      {"another magic", patched(4, 0xABAB0005)},
      {"header larger than the file", patched(8, static_cast<std::uint32_t>(good.size() + 1))},
      {"header of the trailer alone", patched(8, 8)},
      {"text file", std::string(100, 'x')},
  };
  for (const Case& c : unreadable) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BigTableStore::Parse(c.bytes).has_value());
  }
  // Every cut and every flipped byte: opens as nothing or answers within the file.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    // Results are ignored; every prefix only has to parse or fail, and be searched, without a
    // crash.
    const auto store = BigTableStore::Parse(good.substr(0, cut));
    if (store) store->Find(300);
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string flipped = good;
    // XOR with 0xA5 changes the byte whatever its value; each lookup must simply return.
    flipped[i] = static_cast<char>(flipped[i] ^ 0xA5);
    if (const auto store = BigTableStore::Parse(flipped))
      for (std::int64_t id : {1, 3, 10, 300, 700}) store->Find(id);
  }
  // Offsets beyond the data: that entry is not found.
  StoreSpec layout;
  layout.blocks = {{1, "a"}, {2, "bb"}};
  std::string bytes = WriteStore(layout);
  // With ends 1 and 3 the offsets are the first end 1 and the common difference 2, written last in
  // the header, so the byte nine from the end is that 2; 0x70 moves block 2's end far past the
  // data while block 1 stays readable.
  const std::size_t lastOffset = bytes.size() - 9;  // the last varuint difference, before the trailer
  bytes[lastOffset] = 0x70;
  const auto store = BigTableStore::Parse(bytes);
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->Find(1), "a");
  EXPECT_EQ(store->Find(2), std::nullopt);
}

}  // namespace
}  // namespace velmora
