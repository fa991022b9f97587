// velmora-cli recognize: the system from a text file's first pair or a DXF
// file's first point, the catalogue order, and what is not recognised.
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
using test::WriteFile;

// Each case writes one file and expects only the system's name on standard output; plan.Dxf, with
// its mixed-case extension, must still be read as a DXF drawing.
TEST(RecognizeCommand, FirstPointOfTextAndDxfFiles) {
  const fs::path folder = test::MakeScratchFolder("recognize");
  struct Case {
    std::string name, content, system;
  };
  const std::vector<Case> cases = {
      // The header line holds no decimal number; the second line is in 2000/7.
      {"survey.txt", "Nr X Y H\n1 5762899.772 7500000.000 215.30\n", "2000/7"},
      {"points.csv", "1;461197.242;637253.161\n", "1992"},
      // DXF x is the easting: the LINE's start point is (X 461197, Y 637253).
      {"plan.Dxf",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n637253.161\n20\n461197.242\n"
       "11\n7500000.0\n21\n5762899.0\n0\nENDSEC\n0\nEOF\n",
       "1992"},
      {"degrees.txt", "52.100000 21.000000\n", "WGS 84"},
  };
  for (const Case& c : cases) {
    const fs::path file = WriteFile(folder / c.name, c.content);
    const ToolRun run = RunTool({"recognize", file.string()});
    EXPECT_EQ(run.status, 0) << c.name << run.err;
    EXPECT_EQ(run.out, c.system + "\n") << c.name;
    EXPECT_EQ(run.err, "") << c.name;
  }
  // The shipped sample from the source tree's data folder must be recognised as 2000/7 as well.
  const ToolRun sample =
      RunTool({"recognize", std::string(VELMORA_SOURCE_DATA) + "/samples/survey-2000-7.txt"});
  EXPECT_EQ(sample.status, 0) << sample.err;
  EXPECT_EQ(sample.out, "2000/7\n");
}

TEST(RecognizeCommand, TheEarlierOfOverlappingEntriesWinsAndBoundsDoNotCount) {
  const fs::path folder = test::MakeScratchFolder("recognize");
  // The # line is expected to be ignored, Small sits inside Large, and Short has no quoted
  // definition.
  const fs::path catalogue = WriteFile(folder / "proj.txt",
                                       "#Off 0 0 100 100 0 \"+proj=longlat\"\n"
                                       "Small 10 10 20 20 0 \"+proj=longlat\"\n"
                                       "Large 0 0 100 100 0 \"+proj=longlat\"\n"
                                       "Short 0 0 200 200 0\n");
  struct Case {
    std::string point, out;
    int status;
  };
  // Small comes before Large, so 15.5 15.5 gives Small; 20.0 lies on Small's bound, which does not
  // count as inside, so that point falls to Large.
  const std::vector<Case> cases = {
      {"15.5 15.5", "Small\n", 0},
      {"150.5 150.5", "", 1},  // only "Short" holds it, and the pickers do not list it
      {"20.0 15.5", "Large\n", 0},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same point.txt, so no case depends on what the one before left.
    const fs::path file = WriteFile(folder / "point.txt", c.point + "\n");
    const ToolRun run = RunTool({"--catalogue", catalogue.string(), "recognize", file.string()});
    EXPECT_EQ(run.status, c.status) << c.point << run.err;
    EXPECT_EQ(run.out, c.out) << c.point;
  }
}

// Text with no numbers and a pair that lies in no system both give the same warning and exit
// status 1, with nothing on standard output.
TEST(RecognizeCommand, NotRecognisedOrNoFileFailsWithOne) {
  const fs::path folder = test::MakeScratchFolder("recognize");
  for (const std::string& content : {std::string("no numbers here\n"), std::string("1.5 2.5\n")}) {
    const fs::path file = WriteFile(folder / "none.txt", content);
    const ToolRun run = RunTool({"recognize", file.string()});
    EXPECT_EQ(run.status, 1) << content;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Ostrzeżenie: Nie rozpoznano układu współrzędnych.\n") << content;
  }
  const std::string missing = (folder / "missing.txt").string();
  const ToolRun noFile = RunTool({"recognize", missing});
  EXPECT_EQ(noFile.status, 1);
  EXPECT_NE(noFile.err.find(missing), std::string::npos) << noFile.err;

  // Usage errors are checked here by hand rather than with ExpectUsageErrors, and the argument
  // count labels a failure.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"recognize"}, {"recognize", "a.txt", "b.txt"},
        {"recognize", "--from", "a.txt"}}) {
    const ToolRun usage = RunTool(args);
    EXPECT_EQ(usage.status, 2) << args.size();
    EXPECT_NE(usage.err.find("usage: velmora-cli [--catalogue PROJ_TXT] recognize FILE"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace velmora
