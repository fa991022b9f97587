// "ThisDrawing.Transform" as the simulator plays it: every point through the
// point service, bodies turned and scaled by the local rotation and scale as
// the request's options say, refused points left and counted, the abort flag.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "VbaTransformMacro.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

constexpr double kPi = std::numbers::pi;

// In drawing terms (x east, y north): turned 90 degrees counter-clockwise
// about the origin, scaled by 2 and shifted: x' = -2y + 100, y' = 2x + 200.
// The service takes and gives northing first; it refuses northings above 1000.
std::optional<ServicePoint> Turned(double X, double Y) {
  if (X > 1000) return ServicePoint{0, 0, false};
  return ServicePoint{2 * Y + 200, -2 * X + 100, true};
}

Entity Make(const std::string& type, std::vector<Vertex> points, double rotation = 0) {
  Entity e;
  e.type = type;
  e.points = std::move(points);
  e.rotation = rotation;
  return e;
}

VbaTransformRequest Options(bool noRotateText, bool noRotateSymbol, bool noScaleSymbol) {
  VbaTransformRequest r;
  r.noRotateUnrotatedText = noRotateText;
  r.noRotateUnrotatedSymbol = noRotateSymbol;
  r.noScaleSymbol = noScaleSymbol;
  return r;
}

TEST(VbaTransformMacro, BodiesTurnAndScaleByTheLocalSimilarityAsTheOptionsSay) {
  struct Case {
    const char* what;
    Entity entity;
    VbaTransformRequest options;
    double rotation, scale;
  };
  Entity arc = Make("ARC", {{10, 20, 0, 0}});
  arc.radius = 5, arc.startAngle = 0.25, arc.endAngle = 1.75;
  Entity text = Make("TEXT", {{10, 20, 0, 0}, {0, 0, 0, 0}});
  text.height = 2;
  Entity rotatedText = text;
  rotatedText.rotation = 0.5;
  const Case cases[] = {
      {"unrotated text kept", text, Options(true, true, true), 0, 1},
      {"unrotated text turned", text, Options(false, true, true), kPi / 2, 1},
      {"rotated text turned", rotatedText, Options(true, true, true), 0.5 + kPi / 2, 1},
      {"unrotated block kept, not scaled", Make("INSERT", {{10, 20, 0, 0}}), Options(true, true, true), 0, 1},
      {"block turned and scaled", Make("INSERT", {{10, 20, 0, 0}}), Options(true, false, false), kPi / 2, 2},
      {"arc", arc, Options(true, true, true), kPi / 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    const std::string handle = d.Add(c.entity).handle;
    const VbaTransformOutcome out = TransformDrawingByService(d, c.options, Turned);
    EXPECT_EQ(out.pointsLeft, 0);
    const Entity& e = *d.Find(handle);
    EXPECT_NEAR(e.points[0].x, -2 * 20 + 100, 1e-9);
    EXPECT_NEAR(e.points[0].y, 2 * 10 + 200, 1e-9);
    EXPECT_NEAR(e.rotation, c.rotation, 1e-9);
    if (e.type == "TEXT") {
      EXPECT_EQ(e.height, 2);  // texts are never scaled
    }
    if (e.type == "INSERT") {
      EXPECT_NEAR(e.scaleX, c.scale, 1e-9);
    }
    if (e.type == "ARC") {
      EXPECT_NEAR(e.radius, 10, 1e-9);
      EXPECT_NEAR(e.endAngle - e.startAngle, 1.5, 1e-9);  // the sweep stays
      EXPECT_NEAR(e.startAngle, 0.25 + kPi / 2, 1e-9);
    }
  }
}

TEST(VbaTransformMacro, VerticesOneByOneAndARefusedPointStaysAndIsCounted) {
  Drawing d;
  const std::string poly =
      d.Add(Make("LWPOLYLINE", {{10, 20, 0, 0.5}, {30, 2000, 0, 0}, {40, 50, 0, 0}})).handle;
  const std::string far = d.Add(Make("INSERT", {{10, 5000, 0, 0}})).handle;  // north of what the service takes
  Entity heavy = Make("POLYLINE", {});
  d.Add(heavy);
  d.Add(Make("VERTEX", {{1, 2, 3, 0}}));
  d.Add(Make("SEQEND", {}));
  const VbaTransformOutcome out = TransformDrawingByService(d, Options(true, true, true), Turned);
  EXPECT_EQ(out.entities, 3);
  EXPECT_EQ(out.pointsLeft, 3);  // one vertex, and both points of the block
  const Entity& p = *d.Find(poly);
  EXPECT_NEAR(p.points[0].x, 60, 1e-9);
  EXPECT_NEAR(p.points[0].y, 220, 1e-9);
  EXPECT_EQ(p.points[0].bulge, 0.5);
  EXPECT_EQ(p.points[1].x, 30);  // where it was, never 0,0
  EXPECT_EQ(p.points[1].y, 2000);
  EXPECT_NEAR(p.points[2].x, 0, 1e-9);
  EXPECT_EQ(d.Find(far)->points[0].y, 5000);
  const Entity& vertex = d.entities[3];
  EXPECT_NEAR(vertex.points[0].x, 96, 1e-9);
  EXPECT_EQ(vertex.points[0].z, 3);
}

TEST(VbaTransformMacro, TheAbortFlagStopsBeforeTheNextEntityAndALostServiceEndsTheWalk) {
  Drawing d;
  d.Add(Make("LINE", {{1, 2, 0, 0}, {3, 4, 0, 0}}));
  d.Add(Make("LINE", {{5, 6, 0, 0}, {7, 8, 0, 0}}));
  VbaTransformRequest request = Options(true, true, true);
  request.abortFlagPath = (velmora::test::MakeScratchFolder("abort") / "KadrixTrans_br.tmp").string();
  int asked = 0;
  const VbaTransformOutcome out = TransformDrawingByService(d, request, [&](double X, double Y) {
    if (++asked == 2) velmora::test::WriteFile(request.abortFlagPath, "");  // pressed during the first line
    return Turned(X, Y);
  });
  EXPECT_TRUE(out.aborted);
  EXPECT_EQ(out.entities, 1);
  EXPECT_EQ(d.entities[1].points[0].x, 5);  // the second line was never reached

  Drawing other;
  other.Add(Make("LINE", {{1, 2, 0, 0}, {3, 4, 0, 0}}));
  const VbaTransformOutcome lost =
      TransformDrawingByService(other, Options(true, true, true), [](double, double) { return std::nullopt; });
  EXPECT_FALSE(lost.error.empty());
  EXPECT_EQ(other.entities[0].points[0].x, 1);
}

TEST(VbaTransformMacro, TheRequestFileAsTheProgramWritesIt) {
  const auto r = ParseVbaTransformRequest("Transform\r\n12345\r\n/tmp/x/KadrixTrans_br.tmp\r\n0\r\n1\r\n0\r\n1\r\n0\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->windowHandle, "12345");
  EXPECT_EQ(r->abortFlagPath, "/tmp/x/KadrixTrans_br.tmp");
  EXPECT_FALSE(r->processXrefs);
  EXPECT_TRUE(r->processImages);
  EXPECT_FALSE(r->noRotateUnrotatedText);
  EXPECT_TRUE(r->noRotateUnrotatedSymbol);
  EXPECT_FALSE(r->noScaleSymbol);
  EXPECT_FALSE(ParseVbaTransformRequest("DumpElements\n/tmp/d\n1\n0\n"));
  EXPECT_FALSE(ParseVbaTransformRequest("Transform\n1\n"));  // cut short
}

}  // namespace
}  // namespace cadsim
