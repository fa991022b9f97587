// The catalogue lines as the systems dialog lists and edits them: entries and
// their marks, switching on and off, moving, the filter, reading and writing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "support/TestFolders.h"
#include "systems/ProjectionsList.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

// Renders each listed entry as its mark, "[x] " or "[ ] ", followed by its display text, so a
// whole listing compares in one EXPECT_EQ.
std::vector<std::string> Texts(const ProjectionsList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i)
    texts.push_back((list.Entry(i).checked ? "[x] " : "[ ] ") + list.Entry(i).text);
  return texts;
}

// Builds a list from raw catalogue lines and lists it through the filter; an empty filter lists
// every entry.
ProjectionsList Listed(Lines lines, std::string_view filter = {}) {
  ProjectionsList list(std::move(lines));
  list.Fill(filter);
  return list;
}

TEST(ProjectionsList, EntriesShowNameMarkAndEpsgCode) {
  const ProjectionsList list = Listed({
      "; hidden note",
      "",
      "   ",  // blank: passed over
      "2000/7 5300000 7400000 6100000 7600000 2178 \"+proj=tmerc\"",
      "#1992 0 0 1 1 2180 \"+proj=tmerc\"",
      "\"#UTM 34N\" 0 0 1 1 32634 \"+proj=utm +zone=34\"",
      "Lokalny 0 0 1 1 0 \"+proj=tmerc\"",      // EPSG 0: no suffix
      "\"Bez kodu\" 0 0 1 1",                  // too few fields: listed, no code
      "Tekst 0 0 1 1 abc \"+proj=tmerc\"",     // not a number
      "Ujemny 0 0 1 1 -5 \"+proj=tmerc\"",
  });
  // Lines starting with ";" and blank lines are not entries. A "#" before the name, inside or
  // outside its quotes, marks the entry as switched off and is not shown. The sixth field, after
  // the name and four numbers, is shown as "(EPSG:n)" only when it is a positive number; 0, -5,
  // "abc" and a missing field give no suffix.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{
                             "[x] 2000/7 (EPSG:2178)", "[ ] 1992 (EPSG:2180)",
                             "[ ] UTM 34N (EPSG:32634)", "[x] Lokalny", "[x] Bez kodu", "[x] Tekst",
                             "[x] Ujemny"}));
  // ProjIdList holds each entry's zero-based line index: the first system sits at index 3, after
  // the note and the two blank lines.
  EXPECT_EQ(list.ProjIdList().Values(), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8, 9}));
}

TEST(ProjectionsList, LineWithoutFieldsEndsTheListingButEveryLineIsWritten) {
  // The quoted empty name stops the listing, so B and C never become entries.
  const Lines lines = {"A 0 0 1 1 0 d", "\"\"", "B 0 0 1 1 0 d", "C"};
  ProjectionsList list = Listed(lines);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"[x] A"}));
  list.SetChecked(0, false);
  // FileText writes every line, listed or not, each followed by "\n", with only A's mark changed.
  EXPECT_EQ(list.FileText(), "#A 0 0 1 1 0 d\n\"\"\nB 0 0 1 1 0 d\nC\n");
}

TEST(ProjectionsList, SwitchingOffAndOnRestoresTheLineExactly) {
  const Lines lines = {
      "2000/7\t5300000 7400000 6100000 7600000 2178 \"+proj=tmerc\"",
      "\"UTM 34N\" 0 0 1 1 32634 \"+proj=utm +zone=34\"",
      "\"#Wyłączony\" 0 0 1 1",
      "  Wcięty 0 0 1 1",
  };
  ProjectionsList list = Listed(lines);
  const ProjectionsList untouched = list;
  for (int i = 0; i < list.Count(); ++i) {
    const bool on = list.Entry(i).checked;
    // SetChecked returns true only when the mark actually changes, so the identical call after it
    // returns false.
    EXPECT_TRUE(list.SetChecked(i, !on));
    EXPECT_NE(list.ProjList(), lines) << i;
    EXPECT_FALSE(list.SetChecked(i, !on)) << "already so";
    EXPECT_TRUE(list.SetChecked(i, on));
  }
  // After every entry has been toggled and toggled back, each line must equal its original byte
  // for byte, tab and leading blanks included.
  EXPECT_EQ(list.ProjList(), lines);

  // A quoted name takes the "#" right after its opening quote.
  list.SetChecked(1, false);
  EXPECT_EQ(list.ProjList()[1], "\"#UTM 34N\" 0 0 1 1 32634 \"+proj=utm +zone=34\"");
  list.SetChecked(2, true);
  EXPECT_EQ(list.ProjList()[2], "\"Wyłączony\" 0 0 1 1");
  // A mark written before the opening quote is recognised too, and switching on removes it from
  // there.
  ProjectionsList markOutside = Listed({"#\"Poza\" 0 0 1 1"});
  markOutside.SetChecked(0, true);
  EXPECT_EQ(markOutside.ProjList()[0], "\"Poza\" 0 0 1 1");
  list.SetChecked(3, false);
  // The "#" goes after the leading blanks, so the indentation survives.
  EXPECT_EQ(list.ProjList()[3], "  #Wcięty 0 0 1 1");
  // Listing again reads the edited lines, so the marks set above now show.
  list.Fill();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"[x] 2000/7 (EPSG:2178)", "[ ] UTM 34N (EPSG:32634)",
                                                   "[x] Wyłączony", "[ ] Wcięty"}));
}

TEST(ProjectionsList, SwitchingAllChangesEveryListedLine) {
  // Two-field lines such as "A 1" are entries too; the "; C" note is not.
  ProjectionsList list = Listed({"A 1", "#B 1", "; C", "D 1"}, "");
  // SetAllChecked returns whether any line changed: the second identical call returns false, and
  // the note line stays as it was.
  EXPECT_TRUE(list.SetAllChecked(false));
  EXPECT_EQ(list.ProjList(), (Lines{"#A 1", "#B 1", "; C", "#D 1"}));
  EXPECT_FALSE(list.SetAllChecked(false));
  // Only the entries the filter shows.
  list.Fill("d");
  // With the filter "d" only D is listed, so only D is switched on while A and B stay off.
  EXPECT_TRUE(list.SetAllChecked(true));
  EXPECT_EQ(list.ProjList(), (Lines{"#A 1", "#B 1", "; C", "D 1"}));
  ProjectionsList empty;
  // An empty list has nothing to change.
  EXPECT_FALSE(empty.SetAllChecked(true));
}

TEST(ProjectionsList, CommentsAtTheTopStayWhenTheFirstSystemMovesDown) {
  ProjectionsList list = Listed({"# komentarz 1", "#", "A 1", "; uwaga", "#X 1", "B 1", "C 1"});
  // "# ..." lines are comments; "#X" is a system switched off.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"[x] A", "[ ] X", "[x] B", "[x] C"}));
  list.Select(0);
  EXPECT_FALSE(list.CanMoveUp());
  // A goes below the next entry, X, and the lines that stood between them move up, so the two
  // comment lines at the top keep their place.
  EXPECT_TRUE(list.MoveDown());
  EXPECT_EQ(list.ProjList(), (Lines{"# komentarz 1", "#", "; uwaga", "#X 1", "A 1", "B 1", "C 1"}));
  // The selection follows the moved entry.
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"[ ] X", "[x] A", "[x] B", "[x] C"}));
  // X now sits at index 3 and A at index 4.
  EXPECT_EQ(list.ProjIdList().Values(), (std::vector<std::int32_t>{3, 4, 5, 6}));
}

TEST(ProjectionsList, MovingPastLinesTheFilterHides) {
  ProjectionsList list =
      Listed({"# komentarz", "\"Sys A\"", "; uwaga", "X 1", "\"Sys B\"", "\"Sys C\""}, "sys");
  // Only the three "Sys" lines match; the comments and "X 1" are hidden but still part of the
  // lines.
  ASSERT_EQ(list.Count(), 3);
  list.Select(0);
  EXPECT_TRUE(list.MoveDown());
  // A moves below B, its next listed neighbour, and the hidden lines that stood between them move
  // up above B.
  EXPECT_EQ(list.ProjList(), (Lines{"# komentarz", "; uwaga", "X 1", "\"Sys B\"", "\"Sys A\"", "\"Sys C\""}));
  EXPECT_TRUE(list.MoveDown());
  EXPECT_EQ(list.ProjList().back(), "\"Sys A\"");
  // A is now the last listed entry, so it cannot go further down and MoveDown returns false.
  EXPECT_FALSE(list.CanMoveDown());
  EXPECT_FALSE(list.MoveDown());
  EXPECT_TRUE(list.MoveUp());
  EXPECT_TRUE(list.MoveUp());
  // Back in order; the note and X stay above B, so now above A too.
  EXPECT_EQ(list.ProjList(), (Lines{"# komentarz", "; uwaga", "X 1", "\"Sys A\"", "\"Sys B\"", "\"Sys C\""}));
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_EQ(list.ProjIdList().Values(), (std::vector<std::int32_t>{3, 4, 5}));
  // The ids name the entries' lines: listing again finds the same entries.
  list.Fill("sys");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"[x] Sys A", "[x] Sys B", "[x] Sys C"}));
  EXPECT_EQ(list.Selected(), 0);
}

TEST(ProjectionsList, FilterIgnoresLetterCaseAndKeepsTheSelection) {
  ProjectionsList list =
      Listed({"\"Układ łódzki\" 0 0 1 1 0 d", "2000/7 0 0 1 1 2178 d", "1992 0 0 1 1 2180 d"});
  list.Select(1);
  // Letter case is ignored for non-ASCII letters too: "ŁÓDZ" matches "łódzki".
  list.Fill("ŁÓDZ");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"[x] Układ łódzki"}));
  // The selected entry is not listed under this filter, so nothing is selected.
  EXPECT_EQ(list.Selected(), -1);
  // Both entries with codes starting "21" match, because case is ignored and the shown suffix is
  // searched.
  list.Fill("epsg:21");  // the suffix is part of the text
  EXPECT_EQ(list.Count(), 2);
  list.Fill("nic takiego");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.CanMoveUp());
  EXPECT_FALSE(list.CanMoveDown());
  list.Select(1);
  list.Fill();
  EXPECT_EQ(list.Selected(), -1);  // lost while it was not listed
  list.Select(2);
  // The selection follows the entry: "1992 (EPSG:2180)" is second in the filtered listing, so the
  // index becomes 1.
  list.Fill("2");
  EXPECT_EQ(list.Selected(), 1);
}

TEST(ProjectionsList, FileKeepsItsLineEndsAndMarkThroughReadAndWrite) {
  const auto folder = test::MakeScratchFolder("projlist");
  struct Case {
    std::string bytes;
  } cases[] = {
      {"A 1\r\n#B 2\r\n"},
      {"A 1\n#B 2"},
      {"\xEF\xBB\xBF" "A 1\n\n#B 2\n"},
      {"A 1\r#B 2\r"},
  };
  // Each byte form must survive read, toggle and write unchanged: CRLF ends, a missing final line
  // end, a UTF-8 BOM with a blank line, and CR-only ends.
  for (const Case& c : cases) {
    const auto path = test::WriteFile(folder / "proj.txt", c.bytes);
    std::optional<ProjectionsList> list = ProjectionsList::ReadFile(path.string());
    ASSERT_TRUE(list);
    list->Fill();
    ASSERT_EQ(list->Count(), 2);
    // Switching B on and back off changes the content in between, so the write has real work to do
    // and must still give the original bytes.
    ASSERT_TRUE(list->SetChecked(1, true));
    ASSERT_TRUE(list->SetChecked(1, false));
    ASSERT_TRUE(list->WriteFile(path.string()));
    EXPECT_EQ(test::ReadFile(path), c.bytes);
  }
  // Windows-1250 text is read as such (and written as UTF-8).
  const auto path = test::WriteFile(folder / "proj.txt", "\"\xA3\xF3\x64\x9F\" 1\n");
  std::optional<ProjectionsList> list = ProjectionsList::ReadFile(path.string());
  ASSERT_TRUE(list);
  list->Fill();
  EXPECT_EQ(list->Entry(0).text, "Łódź");
  // A missing file gives no list at all rather than an empty one.
  EXPECT_FALSE(ProjectionsList::ReadFile((folder / "missing.txt").string()));
}

TEST(ProjectionsList, FailedWriteLeavesTheFileAsItWas) {
  const auto folder = test::MakeScratchFolder("projlist-fail");
  const auto path = test::WriteFile(folder / "proj.txt", "A 1\nB 1\n");
  ProjectionsList list = *ProjectionsList::ReadFile(path.string());
  list.Fill();
  list.SetChecked(0, false);
  // The new content cannot be written beside the file: a folder is in its way.
  const auto blocked = folder / ("proj.txt.~" + std::to_string(::getpid()));
  test::WriteFile(blocked / "x", "");
  EXPECT_FALSE(list.WriteFile(path.string()));
  // The failed write leaves the original bytes in place.
  EXPECT_EQ(test::ReadFile(path), "A 1\nB 1\n");
  EXPECT_FALSE(list.WriteFile(folder.string()));  // a folder is not replaced
  std::filesystem::remove_all(blocked);
  EXPECT_TRUE(list.WriteFile(path.string()));
  // With the obstacle gone the write succeeds and carries A's new mark.
  EXPECT_EQ(test::ReadFile(path), "#A 1\nB 1\n");
}

}  // namespace
}  // namespace velmora
