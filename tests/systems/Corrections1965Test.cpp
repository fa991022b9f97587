// The 1965 correction polynomials: compiled tables, evaluation, the
// kor65.txt file, and their place in the built-in chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltInZoneGrid.h"
#include "support/TestFolders.h"
#include "systems/BuiltInSystems.h"
#include "systems/Corrections1965.h"

namespace velmora {
namespace {

// Rounds to the nearest multiple of step; comparing rounded results ignores digits below 0.1 mm.
double RoundTo(double value, double step) { return std::round(value / step) * step; }

TEST(Corrections1965, CentreOfZoneOneMapsToOffsetPlusConstantTerms) {
  double x = 5517488.50603, y = 4598889.1111;
  // Correct1965 changes x and y in place, for a zone and a direction (1 or 2).
  Correct1965(CompiledCorrectionTables(), 1, 1, x, y);
  EXPECT_DOUBLE_EQ(RoundTo(x, 1e-4), 5517488.5509);
  EXPECT_DOUBLE_EQ(RoundTo(y, 1e-4), 4598889.5006);
}

TEST(Corrections1965, TableWithoutKnownCoefficientsShiftsByOffsetMinusCentre) {
  const CorrectionTable& t = CompiledCorrectionTables()[CorrectionTableIndex(2, 1)];
  // The point sits 1234.5 and -987.6 from the centre, and the same distances must reappear from
  // the offset, so the polynomial adds nothing to this table.
  double x = static_cast<double>(t.CentreX) + 1234.5;
  double y = static_cast<double>(t.CentreY) - 987.6;
  Correct1965(CompiledCorrectionTables(), 2, 1, x, y);
  EXPECT_NEAR(x, static_cast<double>(t.OffsetX) + 1234.5, 1e-6);
  EXPECT_NEAR(y, static_cast<double>(t.OffsetY) - 987.6, 1e-6);
}

TEST(Corrections1965, BothDirectionsReturnWithinATenthOfAMillimetre) {
  for (int zone = 1; zone <= kCorrectionZones; ++zone) {
    double largest = 0;
    // Direction 1 followed by direction 2 over each 1965 zone's test grid must bring every point
    // back within 1e-4 m.
    for (const auto& g : test::ZoneGrid("1965/" + std::to_string(zone))) {
      double x = g.x, y = g.y;
      Correct1965(CompiledCorrectionTables(), zone, 1, x, y);
      Correct1965(CompiledCorrectionTables(), zone, 2, x, y);
      largest = std::max(largest, std::hypot(x - g.x, y - g.y));
    }
    EXPECT_LT(largest, 1e-4) << "zone " << zone;
  }
}

TEST(Corrections1965, ZoneOrDirectionOutsideTheTablesLeavesThePoint) {
  // Zones 0, 6, 7 and -1, and directions 0 and 3, fall outside the tables. Exact equality shows
  // the point is not touched at all.
  for (const auto& [zone, direction] :
       std::vector<std::pair<int, int>>{{0, 1}, {6, 1}, {7, 2}, {-1, 2}, {1, 0}, {3, 3}}) {
    double x = 5500000.25, y = 4600000.75;
    Correct1965(CompiledCorrectionTables(), zone, direction, x, y);
    EXPECT_EQ(x, 5500000.25) << zone << "/" << direction;
    EXPECT_EQ(y, 4600000.75) << zone << "/" << direction;
  }
}

TEST(Corrections1965, ChainCorrectsA1965SourceBeforeAndA1965TargetAfter) {
  const BuiltInParameters plain1992 = test::LoadSystem("1992");
  // Target: the corrections follow the projection.
  double x = 300000, y = 700000;
  // With true the system is loaded with its corrections; the expected value applies Correct1965
  // direction 1 by hand after a chain loaded with false.
  BuiltInChain(plain1992, test::LoadSystem("1965/1", true), x, y);
  double ex = 300000, ey = 700000;
  BuiltInChain(plain1992, test::LoadSystem("1965/1", false), ex, ey);
  Correct1965(CompiledCorrectionTables(), 1, 1, ex, ey);
  EXPECT_NEAR(x, ex, 1e-6);
  EXPECT_NEAR(y, ey, 1e-6);
  // This makes sure the chain really moved the point, so the match above is not between two
  // untouched inputs.
  EXPECT_GT(std::hypot(x - 300000, y - 700000), 0);
  // Source: the corrections come before the inverse projection.
  double sx = 5950000, sy = 3550000;
  BuiltInChain(test::LoadSystem("1965/3", true), plain1992, sx, sy);
  double px = 5950000, py = 3550000;
  Correct1965(CompiledCorrectionTables(), 3, 2, px, py);
  BuiltInChain(test::LoadSystem("1965/3", false), plain1992, px, py);
  EXPECT_NEAR(sx, px, 1e-6);
  EXPECT_NEAR(sy, py, 1e-6);
}

// ---- kor65.txt ----------------------------------------------------------

std::string Number(long double value) {
  char text[64];
  // With 21 significant digits, the long double values survive the write and the read back
  // exactly, which the comparison with the compiled tables relies on.
  std::snprintf(text, sizeof text, "%.21Lg", value);
  return text;
}

// The compiled tables in the file format, line by line.
std::vector<std::string> TablesAsLines(const CorrectionTables& tables) {
  // Each zone and direction pair becomes a block: table, degree, scale, centre, offset (with
  // tabs), one line per x and y coefficient with p + q <= degree, then end and a blank line. A
  // degree of 2 gives 6 coefficient lines per output.
  std::vector<std::string> lines = {"# 1965 correction tables"};
  for (int zone = 1; zone <= kCorrectionZones; ++zone) {
    for (int direction = 1; direction <= kCorrectionDirections; ++direction) {
      const CorrectionTable& t = tables[CorrectionTableIndex(zone, direction)];
      lines.push_back("table " + std::to_string(zone) + " " + std::to_string(direction));
      lines.push_back("degree " + std::to_string(t.Degree));
      lines.push_back("scale " + Number(t.Scale));
      lines.push_back("centre " + Number(t.CentreX) + " " + Number(t.CentreY));
      lines.push_back("offset\t" + Number(t.OffsetX) + "\t" + Number(t.OffsetY));
      for (const char* output : {"x", "y"}) {
        for (int p = 0; p <= t.Degree; ++p) {
          for (int q = 0; p + q <= t.Degree; ++q) {
            const long double c = output[0] == 'x' ? t.CoeffX[p][q] : t.CoeffY[p][q];
            lines.push_back(std::string(output) + " " + std::to_string(p) + " " +
                            std::to_string(q) + " " + Number(c));
          }
        }
      }
      lines.push_back("end");
      lines.push_back("");
    }
  }
  return lines;
}

// The line ending is a parameter so the file can also be written with CRLF.
std::string Join(const std::vector<std::string>& lines, const char* eol = "\n") {
  std::string text;
  for (const auto& line : lines) text += line + eol;
  return text;
}

// 1-based number of the first line that starts with `prefix`, searching from
// the line `after` (1-based; 0 searches from the top).
int LineOf(const std::vector<std::string>& lines, const std::string& prefix, int after = 0) {
  // The start index equals `after`, so after = k begins at 1-based line k + 1.
  for (std::size_t i = after; i < lines.size(); ++i) {
    if (lines[i].starts_with(prefix)) return static_cast<int>(i) + 1;
  }
  ADD_FAILURE() << "no line " << prefix;
  // A miss returns 0 after recording a failure, and callers assert the result is positive.
  return 0;
}

class Kor65File : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& text) {
    const auto folder = test::MakeScratchFolder("kor65");
    test::WriteFile(folder / kCorrectionsFileName, text);
    // The folder is returned because Load looks in a folder for kCorrectionsFileName.
    return folder;
  }
  CorrectionTableSet tables_;
};

TEST_F(Kor65File, MissingFileKeepsTheCompiledTables) {
  std::string error;
  EXPECT_TRUE(tables_.Load(test::MakeScratchFolder("empty"), error));
  EXPECT_FALSE(tables_.FromFile());
  // The address comparison shows that Tables() returns the compiled tables themselves.
  EXPECT_EQ(&tables_.Tables(), &CompiledCorrectionTables());
}

TEST_F(Kor65File, FullFileReplacesTheCompiledTables) {
  std::vector<std::string> lines = TablesAsLines(CompiledCorrectionTables());
  // Zone 2, direction 1 gets a constant and a higher-order term of its own.
  const int table = LineOf(lines, "table 2 1");
  // The loop starts at index `table`, which is the line after the header, and stops at that
  // block's end, so only table 2 1 is edited. "0,5" tests a decimal comma and "2.5E+3" an
  // exponent.
  for (std::size_t i = table; i < lines.size() && lines[i] != "end"; ++i) {
    if (lines[i].starts_with("x 0 0 ")) lines[i] = "x 0 0 0,5";
    if (lines[i].starts_with("y 2 3 ")) lines[i] = "y 2 3 2.5E+3";
  }
  std::string error;
  ASSERT_TRUE(tables_.Load(Write(Join(lines, "\r\n")), error)) << error;
  EXPECT_TRUE(tables_.FromFile());

  const CorrectionTable& t = tables_.Tables()[CorrectionTableIndex(2, 1)];
  EXPECT_EQ(t.CoeffX[0][0], 0.5L);
  EXPECT_EQ(t.CoeffY[2][3], 2500.0L);
  // u = v = 0.1: the new terms add 0.5 to X and 2500·0.1^5 = 0.025 to Y.
  const long double step = 0.1L / t.Scale;
  double x = static_cast<double>(t.CentreX + step), y = static_cast<double>(t.CentreY + step);
  Correct1965(tables_.Tables(), 2, 1, x, y);
  EXPECT_NEAR(x, static_cast<double>(t.OffsetX + step) + 0.5, 1e-6);
  EXPECT_NEAR(y, static_cast<double>(t.OffsetY + step) + 0.025, 1e-6);
  // The other tables are the compiled ones, read back exactly.
  double cx = 5517488.50603, cy = 4598889.1111;
  Correct1965(tables_.Tables(), 1, 1, cx, cy);
  EXPECT_DOUBLE_EQ(RoundTo(cx, 1e-4), 5517488.5509);
}

struct BrokenFile {
  const char* what;
  const char* table;        // the table the fault is placed in
  const char* anchor;       // start of the line the fault is placed at
  const char* replacement;  // null: the anchor line is deleted
  const char* message;      // part of the expected error
  bool namesAnchorLine;     // the error names the anchor's line number
};

TEST_F(Kor65File, FaultyFileIsRejectedNamingTheLine) {
  const BrokenFile cases[] = {
      {"not a number", "table 1 1", "x 1 0 ", "x 1 0 3157x54", "oczekiwano \"x <p> <q>", true},
      {"empty number", "table 1 1", "scale ", "scale", "oczekiwano \"scale", true},
      {"zero scale", "table 2 2", "scale ", "scale 0,0", "różna od zera", true},
      {"beyond the triangle", "table 5 1", "y 12 0 ", "y 13 0 0", "p + q <= 12", true},
      {"coefficient twice", "table 5 2", "y 12 0 ", "y 11 1 0", "podano dwa razy", true},
      {"coefficient missing", "table 3 1", "x 7 3 ", nullptr, "brakuje współczynnika x 7 3", false},
      {"table twice", "table 4 2", "table 4 2", "table 4 1",
       "druga tablica strefy 4, kierunek 1", true},
      {"zone out of range", "table 4 2", "table 4 2", "table 6 2", "table <strefa 1..5>", true},
      {"unknown item", "table 1 2", "degree ", "grade 16", "nieznany element \"grade\"", true},
      {"degree too high", "table 1 2", "degree ", "degree 17", "degree <1..16>", true},
  };
  const std::vector<std::string> good = TablesAsLines(CompiledCorrectionTables());
  for (const BrokenFile& c : cases) {
    std::vector<std::string> lines = good;
    // The anchor search starts at the table's header line, which lets an anchor be that header
    // itself.
    const int at = LineOf(lines, c.anchor, LineOf(lines, c.table) - 1);
    ASSERT_GT(at, 0) << c.what;
    if (c.replacement) {
      lines[at - 1] = c.replacement;
    } else {
      lines.erase(lines.begin() + (at - 1));
    }
    std::string error;
    EXPECT_FALSE(tables_.Load(Write(Join(lines)), error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("kor65.txt, wiersz "), std::string::npos) << c.what << ": " << error;
    // A deleted coefficient is only noticed later in the file, so its error names a line other
    // than the anchor's.
    if (c.namesAnchorLine) {
      EXPECT_NE(error.find("wiersz " + std::to_string(at) + ":"), std::string::npos)
          << c.what << ": " << error;
    }
    // After a rejected file, FromFile is false and Error holds the same text that Load returned.
    EXPECT_FALSE(tables_.FromFile()) << c.what;
    EXPECT_EQ(tables_.Error(), error) << c.what;
  }

  // A table left out entirely.
  std::vector<std::string> lines = good;
  const int from = LineOf(lines, "table 3 2");
  const int to = LineOf(lines, "table 4 1");
  // This removes the table 3 2 block up to, but not including, the table 4 1 header.
  lines.erase(lines.begin() + (from - 1), lines.begin() + (to - 1));
  std::string error;
  EXPECT_FALSE(tables_.Load(Write(Join(lines)), error));
  EXPECT_NE(error.find("brak tablicy strefy 3, kierunek 2"), std::string::npos) << error;
  // A table without its end.
  lines = good;
  // The last two lines are the final block's "end" and its blank line.
  lines.resize(lines.size() - 2);
  EXPECT_FALSE(tables_.Load(Write(Join(lines)), error));
  EXPECT_NE(error.find("nie ma wiersza \"end\""), std::string::npos) << error;
}

}  // namespace
}  // namespace velmora
