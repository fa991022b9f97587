// The LISP walk's core: a ZM_DUMP read into entities and the LISP that writes
// them back, with a transformation that shifts by whole metres so every value
// can be read off.
#include <gtest/gtest.h>

#include "cadtransform/LispWalk.h"

namespace velmora::cadtransform {
namespace {

// 100 m north, 200 m east; nothing west of easting 1000.
class Shift : public PointTransform {
 public:
  ExtentWindow Window() const override { return {}; }
  bool ResultInDegrees() const override { return false; }
  TransformedPoint Transform(double x, double y) override {
    if (y < 1000) return {};
    return {x + 100, y + 200, true};
  }
};

// Group code and value lines as ZM_DUMP writes them (entget order).
constexpr char kDump[] =
    "-1\n<Entity name: 1>\n0\nLINE\n5\n1A\n8\n0\n10\n(5000.0 3000.0 0.0)\n11\n(5010.0 3000.0 0.0)\n"
    "-1\n<Entity name: 2>\n0\nLWPOLYLINE\n5\n1B\n90\n2\n10\n(5000.0 3000.0)\n42\n0.5\n10\n(5000.0 3010.0)\n"
    "-1\n<Entity name: 3>\n0\nTEXT\n5\n1C\n10\n(5000.0 3000.0 0.0)\n40\n2.0\n1\nA\n50\n0.0\n11\n(0.0 0.0 0.0)\n"
    "-1\n<Entity name: 4>\n0\nINSERT\n5\n1D\n66\n1\n2\nB\n10\n(5100.0 3100.0 0.0)\n50\n0.3\n"
    "-1\n<Entity name: 5>\n0\nATTRIB\n5\n1E\n10\n(5100.0 3100.0 0.0)\n"
    "-1\n<Entity name: 6>\n0\nSEQEND\n5\n1F\n"
    "-1\n<Entity name: 7>\n0\nLINE\n5\n20\n67\n1\n10\n(5.0 3.0 0.0)\n11\n(6.0 3.0 0.0)\n"
    "-1\n<Entity name: 8>\n0\nPOINT\n5\n21\n10\n(500.0 3.0 0.0)\n"
    "-1\n<Entity name: 9>\n0\nLINE\n5\n22\n10\n(500.0 3.0 0.0)\n11\n(5000.0 3.0 0.0)\n";

TEST(LispWalk, TheDumpIsReadEntityByEntityInItsOrder) {
  const std::vector<DumpedEntity> entities = ReadDumpedEntities(kDump);
  ASSERT_EQ(entities.size(), 9u);
  EXPECT_EQ(entities[1].type, "LWPOLYLINE");
  EXPECT_EQ(entities[1].handle, "1B");
  ASSERT_EQ(entities[1].groups.size(), 7u);
  EXPECT_EQ(entities[1].groups[5], (std::pair<int, std::string>{42, "0.5"}));
  // CR LF line ends read alike; a code line out of step ends the reading there.
  EXPECT_EQ(ReadDumpedEntities("-1\r\n<e>\r\n0\r\nLINE\r\n")[0].type, "LINE");
  EXPECT_EQ(ReadDumpedEntities("-1\n<e>\n0\nLINE\nnot a code\nx\n0\nARC\n").size(), 1u);
}

TEST(LispWalk, VerticesArePutPointByPointBodiesMovedByTheTail) {
  Shift shift;
  DrawingTransformReport report;
  const QString lisp = LispWalkText(ReadDumpedEntities(kDump), shift, {}, report);
  // A line and a polyline keep their own point forms, in the dump's order.
  EXPECT_TRUE(lisp.contains("(ZM_PUT \"1A\" '((10 5200.000000 3100.000000 0.000000)"
                            "(11 5210.000000 3100.000000 0.000000)))\r"));
  EXPECT_TRUE(lisp.contains("(ZM_PUT \"1B\" '((10 5200.000000 3100.000000)(10 5200.000000 3110.000000)))\r"));
  // The unrotated text and the block go by the tail; the attribute moves with its block.
  EXPECT_TRUE(lisp.contains("(handent \"1C\")"));
  EXPECT_TRUE(lisp.contains("(handent \"1D\")"));
  EXPECT_FALSE(lisp.contains("1E"));
  // Paper space is sheet coordinates; a point the transformation refuses stays.
  EXPECT_FALSE(lisp.contains("\"20\""));
  EXPECT_FALSE(lisp.contains("\"21\""));
  EXPECT_TRUE(lisp.contains("(ZM_PUT \"22\" '((10 500.000000 3.000000 0.000000)(11 5200.000000 103.000000 0.000000)))"));
  EXPECT_EQ(report.entities, 7);
  EXPECT_EQ(report.changed, 5);
  EXPECT_EQ(report.lispEntities, 2);
  EXPECT_EQ(report.skipped, 1);
  EXPECT_EQ(report.entitiesLeft, 1);
  EXPECT_EQ(report.pointsLeft, 2);
}

TEST(LispWalk, AnAbortStopsTheWalkBeforeAnythingIsWritten) {
  std::string dump;
  for (int i = 0; i < 250; ++i)
    dump += "-1\n<e>\n0\nPOINT\n5\n" + std::to_string(100 + i) + "\n10\n(5000.0 3000.0 0.0)\n";
  Shift shift;
  DrawingTransformReport report;
  int asked = 0;
  LispWalkText(ReadDumpedEntities(dump), shift, {}, report, [&] { return ++asked == 2; });
  EXPECT_TRUE(report.aborted);
  EXPECT_EQ(report.entities, 199);
}

}  // namespace
}  // namespace velmora::cadtransform
