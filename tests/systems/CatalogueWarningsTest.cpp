// Faults of proj.txt are named with the file and the line, never read silently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFolders.h"
#include "systems/Catalogue.h"

namespace velmora {
namespace {

constexpr const char* kGood = "\"UTM 34N\" 5000000 200000 6100000 800000 32634 \"+proj=utm +zone=34\"";

// The warnings come from the snapshot, which holds the file path and a list of warnings, each with
// a line number and text.
CatalogueSnapshot Snapshot(const std::string& text) {
  Catalogue catalogue;
  const auto file = test::WriteFile(test::MakeScratchFolder("warnings") / "proj.txt", text);
  catalogue.UseCatalogueFile(file.string());
  return catalogue.ReadSnapshot();
}

TEST(CatalogueWarnings, EachFaultNamesItsFileAndLine) {
  struct Case {
    const char* what;
    std::string line;  // placed as line 3, after a comment and a good entry
    const char* part;  // part of the warning's text
  } cases[] = {
      {"too few fields", "Krótki 1 2 3 4 0", "ma za mało pól (6, potrzeba co najmniej 7)"},
      {"unclosed quote", "\"Bez końca 1 2 3 4 0 \"+proj=longlat\"", "niezamknięty cudzysłów"},
      {"extent not a number", "Litery 1 2 x3 4 0 \"+proj=longlat\"",
       "zasięg układu \"Litery\" nie jest liczbą: \"x3\""},
      {"repeated name", kGood, "\"UTM 34N\" występuje ponownie (pierwszy raz w wierszu 2)"},
  };
  for (const Case& c : cases) {
    const CatalogueSnapshot snapshot = Snapshot("# comment\n" + std::string(kGood) + "\n" + c.line +
                                                "\n#disabled 1\n; a note\n\n");
    const std::vector<CatalogueWarning> warnings = snapshot.Warnings();
    ASSERT_EQ(warnings.size(), 1u) << c.what;
    EXPECT_EQ(warnings[0].line, 3) << c.what;
    // rfind with start 0 can only match at the beginning, so this checks that the text starts with
    // the path and the line number.
    EXPECT_EQ(warnings[0].text.rfind(snapshot.FilePath() + ", wiersz 3: ", 0), 0u)
        << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(c.part), std::string::npos) << warnings[0].text;
  }
}

TEST(CatalogueWarnings, AFileWithoutAUsableSystemSaysSo) {
  for (const std::string& text : {std::string(), std::string("# only a comment\n"),
                                 std::string("Krótki 1 2 3 4\n")}) {
    const CatalogueSnapshot snapshot = Snapshot(text);
    const auto warnings = snapshot.Warnings();
    ASSERT_FALSE(warnings.empty()) << text;
    EXPECT_EQ(warnings.back().line, 0);
    EXPECT_EQ(warnings.back().text, snapshot.FilePath() +
                                        ": plik nie zawiera żadnej poprawnej definicji układu "
                                        "współrzędnych");
  }
  // A single good line yields no warning at all, the summary included.
  EXPECT_TRUE(Snapshot(std::string(kGood) + "\n").Warnings().empty());
}

TEST(CatalogueWarnings, TheShippedCatalogueHasNone) {
  Catalogue catalogue;
  catalogue.UseCatalogueFile(std::string(VELMORA_SOURCE_DATA) + "/proj.txt");
  const CatalogueSnapshot snapshot = catalogue.ReadSnapshot();
  ASSERT_TRUE(snapshot.IsRead());
  // Each warning becomes its own failure with its text, so all of them are reported.
  for (const CatalogueWarning& warning : snapshot.Warnings()) ADD_FAILURE() << warning.text;
}

}  // namespace
}  // namespace velmora
