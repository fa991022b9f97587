// velmora-cli point: results, decimals, failures and usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunTool.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::RunTool;
using test::ToolRun;

// The reference point: 2000/7 on the zone's central meridian at 52°N.
constexpr const char* kX2000 = "5762899.772";
constexpr const char* kY2000 = "7500000.000";

// Projected results print with three decimals and geographic ones with eight. The inputs also
// cover the --opt=value form, a decimal comma, a sign, an exponent, and the reverse direction
// reproducing the reference point.
TEST(PointCommand, TransformsWithThreeDecimalsOrEightForDegrees) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"point", "--from", "2000/7", "--to", "1992", kX2000, kY2000}, "461197.242 637253.161\n"},
      {{"point", "--from=2000/7", "--to=1992", "5762899,772", "7500000"}, "461197.242 637253.161\n"},
      {{"point", "--from", "2000/7", "--to", "1992", "+5.762899772e6", "75e5"},
       "461197.242 637253.161\n"},
      {{"point", "--from", "1992", "--to", "2000/7", "461197.242", "637253.161"},
       "5762899.772 7500000.000\n"},
      {{"point", "--from", "2000/7", "--to", "WGS 84", kX2000, kY2000}, "52.00000000 21.00000000\n"},
      // The switch means nothing between 2000 and 1992 and is ignored there.
      {{"point", "--global-corrections", "--from", "2000/7", "--to", "1992", kX2000, kY2000},
       "461197.242 637253.161\n"},
  };
  // c.args[2] labels a failure with the third argument: the source system, or the --to option for
  // the = form.
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 0) << c.args[2] << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[2];
    EXPECT_EQ(run.err, "");
  }
}

// Only a difference is checked: with --global-corrections the 1965/1 result must differ from the
// plain one, whatever its value.
TEST(PointCommand, GlobalCorrectionsReachTheBuiltIn1965Systems) {
  const std::vector<std::string> plain = {"point", "--from", "1965/1", "--to", "1992", "5500000",
                                          "4600000"};
  std::vector<std::string> corrected = plain;
  // The switch goes right after the command name, before the selection options.
  corrected.insert(corrected.begin() + 1, "--global-corrections");
  const ToolRun without = RunTool(plain);
  const ToolRun with = RunTool(corrected);
  ASSERT_EQ(without.status, 0) << without.err;
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_NE(with.out, without.out);
}

// A pure shift: 1250.5, 2300.25 moves by +100 and -50 to 1350.500, 2250.250, printed with three
// decimals although the fit came from a CSV table.
TEST(PointCommand, ControlPointSelectionUsesTheFittedTransformation) {
  // Targets shifted by (+100, -50): the affine fit reproduces every target.
  const auto csv = test::WriteFile(test::MakeScratchFolder("point") / "pairs.csv",
                                   "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY\n"
                                   "1;1000.000;2000.000;1;1100.000;1950.000;;;\n"
                                   "2;1500.000;2100.000;2;1600.000;2050.000;;;\n"
                                   "3;1200.000;2600.000;3;1300.000;2550.000;;;\n");
  const ToolRun run = RunTool({"point", "--control-points", csv.string(), "--method", "affine",
                               "1250.5", "2300.25"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1350.500 2250.250\n");
}

// Each catalogue line gives a name, four bounds, a code and a quoted PROJ definition, and the
// custom file replaces the shipped catalogue for that run.
TEST(PointCommand, FailuresExitWithOneAndAMessage) {
  const auto folder = test::MakeScratchFolder("point");
  const auto catalogue = test::WriteFile(
      folder / "proj.txt",
      "Geo -100 -200 100 200 4326 \"+proj=longlat +datum=WGS84 +no_defs\"\n"
      "Merc 0 0 0 0 3395 \"+proj=merc +datum=WGS84 +no_defs\"\n");

  // The Mercator transformation cannot take this point, so the run fails with exit status 1 and
  // the message repeats the operands as typed.
  const ToolRun refused =
      RunTool({"--catalogue", catalogue.string(), "point", "--from", "Geo", "--to", "Merc", "95", "20"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "Błąd: Nie udało się przetransformować punktu 95 20.\n");

  // An unknown system name is quoted in the message.
  const ToolRun unknown = RunTool({"point", "--from", "2000/7", "--to", "2000/9", kX2000, kY2000});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("\"2000/9\""), std::string::npos) << unknown.err;

  // Listed in the shipped catalogue, not in this one.
  const ToolRun notListed =
      RunTool({"--catalogue", catalogue.string(), "point", "--from", "Geo", "--to", "1992", "52", "21"});
  EXPECT_EQ(notListed.status, 1);
  EXPECT_NE(notListed.err.find("\"1992\""), std::string::npos) << notListed.err;

  // A missing control-point file is a failure, not a usage error, and the message names it.
  const ToolRun noCsv = RunTool({"point", "--control-points", (folder / "none.csv").string(),
                                 "--method", "helmert", "1", "2"});
  EXPECT_EQ(noCsv.status, 1);
  EXPECT_NE(noCsv.err.find("none.csv"), std::string::npos) << noCsv.err;
}

TEST(PointCommand, UsageErrorsExitWithTwo) {
  // The list covers a missing selection option, a wrong number of coordinates and coordinates that
  // parse only in part. It also covers a repeated option, options that belong to other commands,
  // an unknown option, an option left without its value, and control points without a method or
  // with an unknown one.
  const std::vector<std::vector<std::string>> cases = {
      {"point", "--from", "2000/7", kX2000, kY2000},
      {"point", "--to", "1992", kX2000, kY2000},
      {"point", "--from", "2000/7", "--to", "1992", kX2000},
      {"point", "--from", "2000/7", "--to", "1992", kX2000, kY2000, "1"},
      {"point", "--from", "2000/7", "--to", "1992", "north", kY2000},
      // Not read as a part of themselves (12, 5762899.77, 5762899.7725).
      {"point", "--from", "2000/7", "--to", "1992", "1x2", kY2000},
      {"point", "--from", "2000/7", "--to", "1992", kX2000, "7500000.O0"},
      {"point", "--from", "2000/7", "--to", "1992", "5762899.772.5", kY2000},
      {"point", "--from", "2000/7", "--to", "1992", "5762899,772;", kY2000},
      {"point", "--from", "2000/7", "--from", "2000/6", "--to", "1992", kX2000, kY2000},
      {"point", "--from", "2000/7", "--to", "1992", "--hausbrandt", kX2000, kY2000},
      {"point", "--from", "2000/7", "--to", "1992", "--frobnicate", kX2000, kY2000},
      {"point", "--from", "2000/7", "--to"},
      {"point", "--control-points", "a.csv", "1", "2"},
      {"point", "--control-points", "a.csv", "--method", "cubic", "1", "2"},
  };
  test::ExpectUsageErrors(cases, "usage: velmora-cli [--catalogue PROJ_TXT] point SELECTION X Y");
}

// The tool must take -100 and -200 as the X and Y operands, not as short options; a two-pair
// Helmert fit maps the first pair exactly, so -100, -200 gives 0.000 0.000.
TEST(PointCommand, NegativeCoordinatesAreOperandsNotOptions) {
  const auto csv = test::WriteFile(test::MakeScratchFolder("point") / "pairs.csv",
                                   "Numer p.;Xp;Yp;Numer w.;Xw;Yw\n"
                                   "1;-100;-200;1;0;0\n"
                                   "2;-100;200;2;0;400\n");
  const ToolRun run =
      RunTool({"point", "--control-points", csv.string(), "--method", "helmert", "-100", "-200"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0.000 0.000\n");
}

}  // namespace
}  // namespace velmora
