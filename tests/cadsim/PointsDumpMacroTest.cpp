// "ThisDrawing.DumpElements" as the simulator plays it: the request file in,
// the points dump and the end file out.
#include <gtest/gtest.h>

#include <filesystem>

#include "MbeObjects.h"
#include "PointsDumpMacro.h"
#include "common/SpecialFolders.h"
#include "drawing/PointsDump.h"
#include "drawing/PointsDumpMacro.h"
#include "common/ExchangeFolder.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

Entity Line(const std::string& layer, std::vector<Vertex> points, const std::string& type = "LINE") {
  Entity e;
  e.type = type;
  e.layer = layer;
  e.points = std::move(points);
  return e;
}

TEST(PointsDumpMacro, WritesTheDumpOfTheRequestedKindAndScope) {
  CadSession session;
  Drawing& d = session.Document();
  d.Add(Line("A", {{1, 1, 0, 0}, {2, 2, 0, 0}}));
  d.Add(Line("B", {{3, 3, 0, 0}, {4, 4, 0, 0}}));
  d.Add(Line("A", {{10, 20, 0, 0}, {11, 21, 0, 0}, {12, 22, 0, 0}, {13, 23, 0, 0}}, "LWPOLYLINE"));
  Entity label = Line("A", {{5, 6, 0, 0}, {0, 0, 0, 0}}, "TEXT");
  label.text = "Dz. 7";
  d.Add(label);
  d.Add(Line("A", {{30, 40, 0.5, 0}, {31, 41, 0, 0}}));

  const std::string folder = velmora::ExchangeFolder();
  const std::string dump = (velmora::test::MakeScratchFolder("points") / "dump.tmp").string();
  const auto run = [&](int kind, int scope) {
    velmora::test::WriteFile(folder + "Kadrix_in.tmp",
                             "DumpElements\n" + dump + "\n" + std::to_string(kind) + "\n" + std::to_string(scope) + "\n");
    std::filesystem::remove(folder + "Kadrix_end.tmp");
    EXPECT_TRUE(session.RunLinkMacro("ThisDrawing.DumpElements"));
    EXPECT_EQ(velmora::test::ReadFile(folder + "Kadrix_end.tmp"), "_\n");
    return velmora::test::ReadFile(dump);
  };
  // scope 2: the last three entities lie on "A", the one before on "B";
  // kind 1 takes the first two vertices of the four-vertex polyline
  EXPECT_EQ(run(1, 2),
            "0 10.000000 20.000000 0.000000 0\n1 11.000000 21.000000 0.000000 0\n"
            "0 30.000000 40.000000 0.500000 0\n1 31.000000 41.000000 0.000000 0\n");
  EXPECT_EQ(run(2, 0), "5.000000 6.000000 0.000000 0\nDz. 7\n");
  EXPECT_EQ(run(5, 0), "5.000000 6.000000 0.000000 0\n");

  velmora::test::WriteFile(folder + "Kadrix_in.tmp", "Transform\n");
  EXPECT_FALSE(session.RunLinkMacro("ThisDrawing.DumpElements"));
}

// The MicroStation BASIC route: the program's macro run by the simulator's
// BASIC over its Mbe objects.
class BasicPointsDumpTest : public ::testing::Test {
 protected:
  std::string Run(int kind, int scope) {
    std::string source;
    for (const std::string& line : velmora::BuildPointsDumpMacro(kind, scope, dump)) source += line + "\n";
    EXPECT_EQ(RunMicroStationMacro(session, source), "");
    return velmora::test::ReadFile(dump);
  }

  CadSession session;
  std::string dump = (velmora::test::MakeScratchFolder("basic") / "dump \"1\".tmp").string();
};

TEST_F(BasicPointsDumpTest, TenTwoPointLinesBecomeTenControlPoints) {
  Drawing& d = session.Document();
  d.Add(Line("3", {{7400000, 5500000, 0, 0}, {7400001, 5500001, 0, 0}}));  // an older group on another level
  for (int i = 0; i < 10; ++i)
    d.Add(Line("7", {{7500000.0 + i, 5600000.0 + i, 0, 0}, {7500100.0 + i, 5600200.0 + i, 0, 0}}));
  Entity polyline = Line("7", {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}}, "LWPOLYLINE");
  polyline.closed = true;  // a shape: not a line
  d.Add(polyline);

  const std::string dump = Run(velmora::kDumpTwoPointLines, 2);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), " 1 7400000 5500000 0 3\r");
  const auto points = velmora::ControlPointsFromLineDump(dump);
  ASSERT_EQ(points.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const auto& p = points[static_cast<std::size_t>(i)];
    EXPECT_DOUBLE_EQ(p.xp, 5600000.0 + i);
    EXPECT_DOUBLE_EQ(p.yp, 7500000.0 + i);
    EXPECT_DOUBLE_EQ(p.xw, 5600200.0 + i);
    EXPECT_DOUBLE_EQ(p.yw, 7500100.0 + i);
  }
}

TEST_F(BasicPointsDumpTest, TextsCellsAndSinglePoints) {
  Drawing& d = session.Document();
  Entity label = Line("4", {{10, 20, 0, 0}, {0, 0, 0, 0}}, "TEXT");
  label.text = "Dz. 7";
  d.Add(label);
  Entity tree = Line("5", {{30, 40, 1, 0}}, "INSERT");
  tree.name = "DRZEWO";
  d.Add(tree);
  d.Add(Line("6", {{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}}, "LWPOLYLINE"));
  d.Add(Line("8", {{50, 60, 0, 0}}, "POINT"));
  d.Add(Line("9", {}, "POLYLINE"));  // a line string: its vertices follow it
  d.Add(Line("9", {{70, 80, 0, 0}}, "VERTEX"));
  d.Add(Line("9", {{71, 81, 0, 0}}, "VERTEX"));
  d.Add(Line("9", {}, "SEQEND"));

  EXPECT_EQ(Run(velmora::kDumpTexts, 0), " 10  20  0  4\r\nDz. 7\r\n");
  EXPECT_EQ(Run(velmora::kDumpCells, 0), " 30  40  1  5\r\nDRZEWO\r\n");
  EXPECT_EQ(Run(velmora::kDumpSinglePoints, 0), " 10  20  0  4\r\n 30  40  1  5\r\n");
  // a point is a zero-length line in MicroStation: its two vertices come too
  EXPECT_EQ(Run(velmora::kDumpLineVertices, 0),
            " 1 1 2 0 6\r\n 2 3 4 0 6\r\n 3 5 6 0 6\r\n 1 50 60 0 8\r\n 2 50 60 0 8\r\n 1 70 80 0 9\r\n"
            " 2 71 81 0 9\r\n");
  EXPECT_EQ(Run(velmora::kDumpPointElements, 0), " 50  60  0  8\r\n");
  // scope 1 with nothing selected and no fence: the prompt, an empty dump
  EXPECT_EQ(Run(velmora::kDumpTexts, 1), "");
}

}  // namespace
}  // namespace cadsim
