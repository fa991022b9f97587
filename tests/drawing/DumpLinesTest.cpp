// Reading dump lines from a file in chunks, whatever the chunk boundaries cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DumpLines.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

// Copies each line out of its view, so the list does not depend on the reader once Next moves on.
std::vector<std::string> AllLines(DumpLines& lines) {
  std::vector<std::string> all;
  std::string_view line;
  while (lines.Next(line)) all.emplace_back(line);
  return all;
}

TEST(DumpLines, LineEndsAndLastLineWithoutOne) {
  // CRLF and LF end lines, a lone CR inside "c\rd" stays in the line, the empty line is kept and
  // the unterminated last line is still returned.
  DumpLines lines(std::string_view("a\r\nbb\n\nc\rd\nlast"));
  EXPECT_EQ(AllLines(lines), (std::vector<std::string>{"a", "bb", "", "c\rd", "last"}));
  DumpLines ended(std::string_view("x\n"));
  EXPECT_EQ(AllLines(ended), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(ended.AtEnd());
  EXPECT_EQ(ended.NextOrEmpty(), "");
}

TEST(DumpLines, FileInAnyChunkSizeReadsAsInMemory) {
  std::string text;
  // Lines of 0 to 10 x's end in a mix of CRLF and LF, so the small chunk sizes below split lines
  // and CRLF pairs across chunk boundaries.
  for (int i = 0; i < 40; ++i) text += std::string(static_cast<std::size_t>(i % 11), 'x') + (i % 3 ? "\r\n" : "\n");
  text += "tail";
  const auto path = test::WriteFile(test::MakeScratchFolder("lines") / "dump", text);
  DumpLines memory{std::string_view(text)};
  const auto expected = AllLines(memory);
  for (std::size_t chunk : {1, 2, 3, 5, 8, 13, 64}) {
    DumpLines file(path, chunk);
    ASSERT_TRUE(file.Opened());
    EXPECT_EQ(AllLines(file), expected) << chunk;
  }
  DumpLines missing(path.parent_path() / "missing");
  EXPECT_FALSE(missing.Opened());
  EXPECT_TRUE(missing.AtEnd());
}

}  // namespace
}  // namespace velmora
