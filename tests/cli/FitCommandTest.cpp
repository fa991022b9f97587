// velmora-cli fit: the summary, the table with residuals as CSV, warnings and
// usage errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"
#include "support/TestFolders.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::RunTool;
using test::ToolRun;

// Four corners of a square turned by 90° about their centroid and moved: an
// exact Helmert transformation with U = 1, V = 0.
constexpr const char* kSquare =
    "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY\n"
    "1;0;0;1;1050;1950;9;9;9\n"
    "2;0;100;2;950;1950;;;\n"
    "3;100;100;3;950;2050;;;\n"
    "4;100;0;4;1050;2050;;;\n";

// On an exact fit every residual prints as 0.000, and the residual cells are filled in even where
// the input left them empty or held other values, as the 9;9;9 of point 1 shows.
TEST(FitCommand, PrintsTheSummaryThenTheTableWithResiduals) {
  const fs::path csv = test::WriteFile(test::MakeScratchFolder("fit") / "square.csv", kSquare);
  const ToolRun run = RunTool({"fit", "--control-points", csv.string(), "--method", "helmert"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The summary gives the method, the parameters and the accuracy line, and a blank line separates
  // it from the table.
  EXPECT_EQ(run.out,
            "Metoda transformacji: przez podobieństwo (Helmert).\n"
            "U=1.0000000, V=0.0000000, r=1.0000000, E=90.00000\n"
            "mx=0.000, my=0.000, mt=0.000\n"
            "\n"
            "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY\n"
            "1;0;0;1;1050;1950;0.000;0.000;0.000\n"
            "2;0;100;2;950;1950;0.000;0.000;0.000\n"
            "3;100;100;3;950;2050;0.000;0.000;0.000\n"
            "4;100;0;4;1050;2050;0.000;0.000;0.000\n");
  EXPECT_EQ(run.err, "");
}

// Three pairs leave the affine fit no redundancy, so the Hausbrandt switch only draws a warning on
// standard error while the run still succeeds.
TEST(FitCommand, ResidualsOfAnInexactFitAndTheHausbrandtWarning) {
  const fs::path folder = test::MakeScratchFolder("fit");
  const fs::path csv = test::WriteFile(folder / "pairs.csv",
                                       "Numer p.;Xp;Yp;Numer w.;Xw;Yw\n"
                                       "A;5000.00;7000.00;A1;5100.02;6950.01\n"
                                       "B;5400.00;7050.00;B1;5500.00;7000.03\n"
                                       "C;5100.00;7600.00;C1;5199.97;7549.99\n");
  const ToolRun run =
      RunTool({"fit", "--control-points", csv.string(), "--method", "affine", "--hausbrandt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Three points for three parameters: no accuracy line, and no Hausbrandt.
  EXPECT_EQ(run.err,
            "Ostrzeżenie: Za mało punktów wpasowania aby zastosować poprawki Hausbrandta\n");
  EXPECT_EQ(run.out.find("mx="), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Metoda transformacji: afiniczna (general affine).\na0="),
            std::string::npos)
      << run.out;
  // Residuals of an exact fit: zeros, a tiny negative one with its sign.
  EXPECT_NE(run.out.find("\nA;5000.00;7000.00;A1;5100.02;6950.01;"), std::string::npos) << run.out;
  // Point A's row must end in 0.000, right before point B's row starts.
  EXPECT_NE(run.out.find(";0.000\nB;5400.00;7050.00;B1;5500.00;7000.03;"), std::string::npos)
      << run.out;
}

// The four-point square is below the six points the bisquared method needs, so nothing is printed
// on standard output; a missing file must be named in the message.
TEST(FitCommand, TooFewPointsOrNoFileFailWithOne) {
  const fs::path folder = test::MakeScratchFolder("fit");
  const fs::path csv = test::WriteFile(folder / "square.csv", kSquare);
  const ToolRun tooFew = RunTool({"fit", "--control-points", csv.string(), "--method", "bisquared"});
  EXPECT_EQ(tooFew.status, 1);
  EXPECT_EQ(tooFew.out, "");
  EXPECT_EQ(tooFew.err, "Ostrzeżenie: Za mało punktów wpasowania dla tej metody (minimum 6)\n");

  const std::string missing = (folder / "missing.csv").string();
  const ToolRun noFile = RunTool({"fit", "--control-points", missing, "--method", "helmert"});
  EXPECT_EQ(noFile.status, 1);
  EXPECT_NE(noFile.err.find(missing), std::string::npos) << noFile.err;
}

TEST(FitCommand, UsageErrorsExitWithTwo) {
  // The cases cover no options, a missing method, a missing file, a method name in the wrong
  // letter case, an option fit does not take, and an extra operand.
  const std::vector<std::vector<std::string>> cases = {
      {"fit"},
      {"fit", "--control-points", "a.csv"},
      {"fit", "--method", "helmert"},
      {"fit", "--control-points", "a.csv", "--method", "Helmert"},
      {"fit", "--control-points", "a.csv", "--method", "helmert", "--from", "1992"},
      {"fit", "--control-points", "a.csv", "--method", "helmert", "extra"},
  };
  // Only the first part of the usage text is matched.
  test::ExpectUsageErrors(cases, "usage: velmora-cli [--catalogue PROJ_TXT] fit --control-points CSV");
}

}  // namespace
}  // namespace velmora
