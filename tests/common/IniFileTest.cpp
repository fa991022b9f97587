/*
 * Checks IniDocument, an in-memory INI text that parses tolerantly and edits in place, and
 * IniFile, which gives defaults for a missing file and rewrites the whole file on a write. Section
 * and key names ignore letter case, only the first section and first key of a name count, and
 * edits keep comments, blank lines and the file's spelling. Values that would add lines are
 * refused or flattened, Windows-1250 text is decoded to UTF-8, and a changed file is written back
 * as UTF-8 with LF endings. Read values are cut to 2047 characters while the file keeps the full
 * text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/IniFile.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::MakeScratchFolder;
using test::ReadFile;
using test::WriteFile;

TEST(IniDocument, ReadsToleratingOddInput) {
  // Mixes a byte-order mark, CRLF endings, lines before any section, comments, padded names and
  // values, a heading without "]" and a repeat of an existing heading.
  const IniDocument doc(
      "\xEF\xBB\xBF"  // byte-order mark
      "garbage before any section\r\n"
      "k=outside\r\n"
      "  [ First ]  \r\n"
      "; comment=not a key\r\n"
      "  Key  =  spaced value  \r\n"
      "no equals sign here\r\n"
      "=no key\r\n"
      "quoted=\"  keeps blanks  \"\r\n"
      "key=second of the same name\r\n"
      "[second\n"
      "a=1\n"
      "[FIRST]\n"
      "other=in a repeated section\n");
  struct Case {
    const char* section;
    const char* key;
    // nullopt means the key is absent, as against present with an empty value.
    std::optional<std::string> value;
  } cases[] = {
      {"First", "Key", "spaced value"},
      {"first", "KEY", "spaced value"},  // names ignore letter case; the first key counts
      {"First", "quoted", "  keeps blanks  "},
      {"First", "; comment", std::nullopt},
      {"First", "no equals sign here", std::nullopt},
      {"First", "other", std::nullopt},  // only the first section of a name counts
      {"second", "a", "1"},              // a heading without "]"
      {"", "k", std::nullopt},           // lines before any section belong to none
      {"missing", "a", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(doc.Find(c.section, c.key), c.value) << c.section << "/" << c.key;
  // The repeated FIRST heading adds no second name, and the unclosed heading still names "second".
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"First", "second"}));
  // Keys come back in file order with their own spelling, both Key and key, though a lookup finds
  // only the first.
  EXPECT_EQ(doc.Keys("first"), (std::vector<std::string>{"Key", "quoted", "key"}));
}

TEST(IniDocument, UpdatesKeepEveryOtherLine) {
  IniDocument doc(
      "; settings\n"
      "[setup]\n"
      "StayOnTop=0\n"
      "\n"
      "; page heights\n"
      "[PageSize]\n"
      "Page0Height=249\n"
      "\n");
  // Matching ignores case, yet the rewritten line keeps the file's spelling of the key.
  ASSERT_TRUE(doc.Set("SETUP", "stayontop", "1"));  // keeps the file's spelling
  // The new key goes right after the section's last entry, ahead of the blank line and the next
  // comment.
  ASSERT_TRUE(doc.Set("setup", "SaveCopy", "1"));    // new key after the last entry
  ASSERT_TRUE(doc.Set("Other", "x", "y"));           // new section at the end
  EXPECT_EQ(doc.Text(),
            "; settings\n"
            "[setup]\n"
            "StayOnTop=1\n"
            "SaveCopy=1\n"
            "\n"
            "; page heights\n"
            "[PageSize]\n"
            "Page0Height=249\n"
            "\n"
            "[Other]\n"
            "x=y\n");
  EXPECT_TRUE(doc.Remove("setup", "SaveCopy"));
  EXPECT_FALSE(doc.Remove("setup", "SaveCopy"));
  // Erasing PageSize removes its heading, entry and the blank line after it, but the comment above
  // the heading is read as part of setup and stays.
  EXPECT_TRUE(doc.EraseSection("PageSize"));
  // A comment above a heading belongs to the section before it and stays.
  EXPECT_EQ(doc.Text(), "; settings\n[setup]\nStayOnTop=1\n\n; page heights\n[Other]\nx=y\n");
}

TEST(IniDocument, ReplaceSectionWritesOneBlock) {
  IniDocument doc("[a]\nx=1\n; note\ny=2\n[b]\nz=3\n");
  // The section is matched ignoring case; its old keys and the comment between them are dropped
  // and the new entries written in order.
  ASSERT_TRUE(doc.ReplaceSection("A", {{"p", "1"}, {"q", "2"}}));
  EXPECT_EQ(doc.Text(), "[a]\np=1\nq=2\n[b]\nz=3\n");
  // A missing section is created.
  ASSERT_TRUE(doc.ReplaceSection("c", {{"r", "3"}}));
  EXPECT_EQ(doc.Entries("c"), (std::vector<IniEntry>{{"r", "3"}}));
}

TEST(IniDocument, RefusesKeysAndValuesThatWouldAddLines) {
  IniDocument doc;
  // Empty keys, keys holding "=" or brackets, and section names holding a newline are refused.
  EXPECT_FALSE(doc.Set("s", "", "v"));
  EXPECT_FALSE(doc.Set("s", "a=b", "v"));
  EXPECT_FALSE(doc.Set("s", "[x]", "v"));
  EXPECT_FALSE(doc.Set("s]\n[t", "k", "v"));
  // One bad key fails the whole call.
  EXPECT_FALSE(doc.ReplaceSection("s", {{"ok", "1"}, {"bad\nkey", "2"}}));
  // A value with newlines is accepted with each newline turned into a space, so no heading can be
  // slipped in.
  ASSERT_TRUE(doc.Set("s", "k", "line1\n[evil]\nx=1"));
  EXPECT_FALSE(doc.HasSection("evil"));
  EXPECT_EQ(doc.Find("s", "k"), "line1 [evil] x=1");
}

TEST(IniDocument, DecodesWindows1250) {
  const IniDocument doc(std::string("[s]\nk=\xB3\xF3\xBF\xEA\n"));  // "łóżę" in Windows-1250
  EXPECT_EQ(doc.Find("s", "k"), "łóżę");
  // UTF-8 input is kept as it is.
  EXPECT_EQ(IniDocument("[s]\nk=łóżę\n").Find("S", "K"), "łóżę");
  EXPECT_TRUE(EqualsIgnoringCase("ŁÓDŹ", "łódź"));
  EXPECT_FALSE(EqualsIgnoringCase("abc", "abd"));
}

TEST(IniFile, MissingFileGivesDefaultsAndIsNotCreatedByReads) {
  const auto folder = MakeScratchFolder("ini");
  IniFile file((folder / "none.ini").string());
  EXPECT_EQ(file.ReadString("s", "k", "def"), "def");
  EXPECT_EQ(file.ReadInteger("s", "k", 7), 7);
  EXPECT_TRUE(file.ReadBool("s", "k", true));
  // Deleting from a missing file succeeds and, like the reads, does not create it.
  EXPECT_TRUE(file.DeleteKey("s", "k"));
  EXPECT_TRUE(file.EraseSection("s"));
  EXPECT_FALSE(file.Exists());
}

TEST(IniFile, NumbersAndBooleans) {
  const auto path = WriteFile(MakeScratchFolder("ini") / "n.ini",
                              "[n]\na=12\nb= -3 \nc=0x1F\nd=12abc\ne=\nf=99999999999\ng=1\nh=0\n");
  IniFile file(path.string());
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"a", 12}, {"b", -3}, {"c", 31}, {"d", 5}, {"e", 5}, {"f", 5}, {"zz", 5}};
  for (const auto& c : cases) EXPECT_EQ(file.ReadInteger("n", c.key, 5), c.expected) << c.key;
  EXPECT_TRUE(file.ReadBool("n", "g", false));
  EXPECT_FALSE(file.ReadBool("n", "h", true));
  // Booleans are read as integers, so a value that is not a number gives the default.
  EXPECT_TRUE(file.ReadBool("n", "d", true));  // not a number: the default
}

TEST(IniFile, LongValuesAreCutTo2047Characters) {
  const auto folder = MakeScratchFolder("ini");
  IniFile file((folder / "long.ini").string());
  ASSERT_TRUE(file.WriteString("s", "ascii", std::string(3000, 'x')));
  std::string polish;
  for (int i = 0; i < 2100; ++i) polish += "ą";
  ASSERT_TRUE(file.WriteString("s", "polish", polish));
  EXPECT_EQ(file.ReadString("s", "ascii", ""), std::string(2047, 'x'));
  // 2047 two-byte letters make 4094 bytes: the cut counts characters and never splits one.
  EXPECT_EQ(file.ReadString("s", "polish", "").size(), 2047u * 2);  // whole characters
  // A default longer than the limit is cut as well.
  EXPECT_EQ(file.ReadString("s", "missing", std::string(2048, 'd')).size(), 2047u);
  EXPECT_EQ(file.Load().Find("s", "ascii")->size(), 3000u);  // the file keeps it all
}

TEST(IniFile, WritesCrLfFileKeepingTheRestAndLeavesNoCompanion) {
  const auto folder = MakeScratchFolder("ini");
  const auto path = WriteFile(folder / "t.ini", "[a]\r\nx=1\r\n; c\r\n[b]\r\ny=2\r\n");
  IniFile file(path.string());
  ASSERT_TRUE(file.WriteString("b", "y", "3"));
  ASSERT_TRUE(file.WriteInteger("a", "n", -4));
  ASSERT_TRUE(file.WriteBool("a", "flag", true));
  // The rewrite drops CR from every line, even unchanged ones, and the new keys follow the last
  // entry of [a], ahead of the comment.
  EXPECT_EQ(ReadFile(path), "[a]\nx=1\nn=-4\nflag=1\n; c\n[b]\ny=3\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IniFile, UpdatingAWindows1250FileRewritesItAsUtf8) {
  const auto path = WriteFile(MakeScratchFolder("ini") / "old.ini",
                              std::string("[Tekst]\r\nNazwa=\xA3\xF3" "d\x9F\r\n"));
  IniFile file(path.string());
  ASSERT_TRUE(file.WriteString("Tekst", "Nowy", "żółw"));
  // The old bytes are decoded, and the whole file is written back as UTF-8 with the new value.
  EXPECT_EQ(ReadFile(path), "[Tekst]\nNazwa=Łódź\nNowy=żółw\n");  // one encoding, not two
}

TEST(IniFile, WriteIntoMissingFolderFails) {
  const auto folder = MakeScratchFolder("ini");
  IniFile file((folder / "no" / "such" / "x.ini").string());
  EXPECT_FALSE(file.WriteString("s", "k", "v"));
  // An empty path cannot be written.
  EXPECT_FALSE(IniFile("").WriteString("s", "k", "v"));
}

}  // namespace
}  // namespace velmora
