// The MicroStation analysis and transformation macros run in the simulator's
// BASIC, with the program's transformation of the analysis file between them:
// a survey drawing in 2000/7 goes to 1992 as PROJ puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "CadSession.h"
#include "MbeObjects.h"
#include "ProjTransform.h"
#include "cadtransform/BasicRouteMacro.h"
#include "drawing/AnalysisFile.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadsim::Entity;
using cadsim::Vertex;
using cadtransform::BasicMacroMode;
using cadtransform::BasicTransformMacro;

// Positions are in metres, so this allows 1 mm of difference from PROJ.
constexpr double kMillimetre = 0.001;
constexpr double kPi = std::numbers::pi;
constexpr const char* kV7 = "07.01.05.03";
constexpr const char* kV8 = "08.11.09.578";

// Only the type and points are set; every other field keeps its default.
Entity Make(const char* type, std::vector<Vertex> points) {
  Entity e;
  e.type = type;
  e.points = std::move(points);
  return e;
}

// Kraków in 2000/7 (x east, y north): every kind of element the macros meet.
cadsim::Drawing SurveyDrawing() {
  cadsim::Drawing d;
  // Block "S" holds one unit circle, which the INSERTs below reference.
  d.blocks.push_back({"S", {0, 0, 0}, {Make("CIRCLE", {{0, 0, 0}})}});
  d.blocks.back().entities[0].radius = 1;
  d.Add(Make("LINE", {{7424000, 5548000, 0}, {7424020, 5548010, 0}}));
  // The fourth vertex field is the bulge; ExpectAt requires these z values and bulges to come
  // through unchanged.
  d.Add(Make("LWPOLYLINE", {{7424200, 5548000, -2.5, 0.5}, {7424260, 5548000, 0, 0}, {7424260, 5548040, 1.25, 0}}));
  Entity shape = Make("LWPOLYLINE", {{7424100, 5548200, 0}, {7424150, 5548200, 0}, {7424150, 5548260, 0}, {7424100, 5548260, 0}});
  shape.closed = true;
  d.Add(shape);
  // An old-style POLYLINE header, then its VERTEX entities and a SEQEND; the vertices are checked
  // one by one.
  d.Add(Make("POLYLINE", {}));
  for (const Vertex& v : {Vertex{7424300, 5548300, 0}, Vertex{7424310, 5548350, 0}, Vertex{7424380, 5548330, 0}})
    d.Add(Make("VERTEX", {v}));
  d.Add(Make("SEQEND", {}));
  Entity arc = Make("ARC", {{7424300, 5548100, 0}});
  arc.radius = 20, arc.startAngle = 0.2, arc.endAngle = 1.5;
  d.Add(arc);
  Entity circle = Make("CIRCLE", {{7424400, 5548100, 0}});
  circle.radius = 5;
  d.Add(circle);
  Entity level = Make("TEXT", {{7424500, 5548100, 0}, {0, 0, 0}});
  level.text = "A", level.height = 2;
  d.Add(level);
  Entity turned = Make("TEXT", {{7424520, 5548100, 0}, {0, 0, 0}});
  turned.text = "B", turned.height = 2, turned.rotation = 0.5;
  d.Add(turned);
  for (const double rotation : {0.0, 0.3}) {
    // The offset keeps the two cells apart: the unrotated one at 7424600 and the one turned 0.3 at
    // 7424900.
    Entity cell = Make("INSERT", {{7424600 + rotation * 1000, 5548100, 0}});
    cell.name = "S", cell.rotation = rotation;
    d.Add(cell);
  }
  Entity image = Make("IMAGE", {{7424800, 5548000, 0}, {0.05, 0, 0}, {0, 0.05, 0}});  // 50 m x 25 m
  image.name = "ortho.tif", image.imageWidth = 1000, image.imageHeight = 500;
  d.Add(image);
  return d;
}

// n counts down on each entity of the type. If there is no match, a failure is recorded and the
// first entity is returned, so the caller can go on.
const Entity& Nth(const cadsim::Drawing& d, const char* type, int n = 0) {
  for (const Entity& e : d.entities)
    if (e.type == type && n-- == 0) return e;
  ADD_FAILURE() << "no " << type;
  return d.entities.front();
}

// Pixel (u, v) maps to the origin plus u times the first vector plus v times the second; (1000,
// 500) on the source image gives 7424850, 5548025.
Vertex Corner(const Entity& image, double u, double v) {
  return {image.points[0].x + image.points[1].x * u + image.points[2].x * v,
          image.points[0].y + image.points[1].y * u + image.points[2].y * v, 0, 0};
}

class BasicRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(proj_.Ready());
    session_.keyinList = true;
    // A new survey drawing is loaded each time, which is why the version test calls SetUp again.
    session_.Document() = SurveyDrawing();
  }
  // Both macros as the route runs them; with the global origin option, the
  // key-in that sets it follows.
  void RunRoute(const DrawingTransformOptions& options) {
    const std::string analysis = (folder_ / "a.tmp").string(), transformation = (folder_ / "b.tmp").string();
    const auto run = [this, &options](BasicMacroMode mode, const std::string& file) {
      const QStringList macro = BasicTransformMacro(mode, QString::fromStdString(file), options);
      return cadsim::RunMicroStationMacro(session_, macro.join('\n').toStdString());
    };
    // An empty result from RunMicroStationMacro means the macro ran without error.
    ASSERT_EQ(run(BasicMacroMode::Analysis, analysis), "");
    std::vector<std::string> lines;
    std::ifstream in(analysis);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // pointsLeft counts the points that TransformAnalysis could not transform.
    const TransformationFile file = TransformAnalysis(lines, proj_, options);
    pointsLeft_ = file.pointsLeft;
    std::ofstream out(transformation);
    for (const std::string& line : file.lines) out << line << "\n";
    // Closing flushes the file before the transformation macro reads it.
    out.close();
    ASSERT_EQ(run(BasicMacroMode::Transformation, transformation), "");
    if (options.setGlobalOrigin)
      session_.Type("go=" + options.globalOriginXText + "," + options.globalOriginYText + "\r");
  }
  Vertex Expected(const Vertex& v) {
    // The transformation takes north first, so x and y are swapped on the way in and swapped back
    // on the way out; z and the bulge are passed through.
    const TransformedPoint t = proj_.Transform(v.y, v.x);
    EXPECT_TRUE(t.ok);
    return {t.y, t.x, v.z, v.bulge};
  }
  void ExpectAt(const Vertex& actual, const Vertex& source) {
    const Vertex e = Expected(source);
    EXPECT_NEAR(actual.x, e.x, kMillimetre);
    EXPECT_NEAR(actual.y, e.y, kMillimetre);
    EXPECT_NEAR(actual.z, source.z, 1e-9);
    EXPECT_EQ(actual.bulge, source.bulge);
  }
  // The grid rotation and scale at a point, measured over 10 m to the north.
  std::pair<double, double> Local(const Vertex& v) {
    const Vertex a = Expected(v), b = Expected({v.x, v.y + 10, 0, 0});
    // Theta is the angle that north turns through, counter-clockwise, and the scale is how long
    // the transformed 10 m becomes, divided by 10.
    return {-std::atan2(b.x - a.x, b.y - a.y), std::hypot(b.x - a.x, b.y - a.y) / 10};
  }
  // Every element where PROJ puts it; texts and cells turned as `turnAtZero` says.
  void ExpectSurveyTransformed(const cadsim::Drawing& source, bool turnAtZero, bool rasterMoved) {
    const cadsim::Drawing& after = session_.Document();
    // Both the open polyline and the closed shape are compared vertex by vertex.
    for (int n = 0; n < 2; ++n) {
      const Entity &was = Nth(source, "LWPOLYLINE", n), &is = Nth(after, "LWPOLYLINE", n);
      ASSERT_EQ(is.points.size(), was.points.size());
      for (std::size_t k = 0; k < was.points.size(); ++k) ExpectAt(is.points[k], was.points[k]);
    }
    for (int n = 0; n < 3; ++n) ExpectAt(Nth(after, "VERTEX", n).points[0], Nth(source, "VERTEX", n).points[0]);
    // a line moves, turns and scales as a body about its first point
    for (int k = 0; k < 2; ++k) ExpectAt(Nth(after, "LINE").points[k], Nth(source, "LINE").points[k]);
    const auto [theta, scale] = Local(Nth(source, "ARC").points[0]);
    EXPECT_GT(theta, 0.02);  // zone 7 -> 1992 near Kraków: about 1.5°
    const Entity &arcWas = Nth(source, "ARC"), &arc = Nth(after, "ARC");
    ExpectAt(arc.points[0], arcWas.points[0]);
    // The start angle turns by the grid rotation at the centre and the radius scales with the
    // local scale, while the sweep stays the same.
    EXPECT_NEAR(arc.endAngle - arc.startAngle, arcWas.endAngle - arcWas.startAngle, 1e-12);  // the sweep
    EXPECT_NEAR(arc.startAngle, arcWas.startAngle + theta, 1e-6);
    EXPECT_NEAR(arc.radius, 20 * scale, 1e-6);
    ExpectAt(Nth(after, "CIRCLE").points[0], Nth(source, "CIRCLE").points[0]);
    EXPECT_NEAR(Nth(after, "CIRCLE").radius, 5 * Local(Nth(source, "CIRCLE").points[0]).second, 1e-6);
    for (int n = 0; n < 2; ++n) {
      const Entity &was = Nth(source, "TEXT", n), &is = Nth(after, "TEXT", n);
      ExpectAt(is.points[0], was.points[0]);
      // Text 0 has rotation 0 and is turned only when turnAtZero is set; text 1, at 0.5, is always
      // turned.
      EXPECT_NEAR(is.rotation, was.rotation + (turnAtZero || n == 1 ? Local(was.points[0]).first : 0), 1e-6);
      EXPECT_EQ(is.height, 2);  // texts are never scaled
    }
    for (int n = 0; n < 2; ++n) {
      const Entity &was = Nth(source, "INSERT", n), &is = Nth(after, "INSERT", n);
      ExpectAt(is.points[0], was.points[0]);
      const auto [t, s] = Local(was.points[0]);
      EXPECT_NEAR(is.rotation, was.rotation + (turnAtZero || n == 1 ? t : 0), 1e-6);
      // A cell is scaled by the local scale only when turnAtZero is set, because that case also
      // clears noScaleSymbol; otherwise the scale stays 1.
      EXPECT_NEAR(is.scaleX, turnAtZero ? s : 1, 1e-8);  // the file carries 8 decimals
    }
    const Entity &imageWas = Nth(source, "IMAGE"), &image = Nth(after, "IMAGE");
    // The image's four corners, in pixels.
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}) {
      if (rasterMoved) {
        ExpectAt(Corner(image, u, v), Corner(imageWas, u, v));
      } else {
        // An unmoved raster must keep its corners exactly, with no tolerance.
        EXPECT_EQ(Corner(image, u, v).x, Corner(imageWas, u, v).x);
        EXPECT_EQ(Corner(image, u, v).y, Corner(imageWas, u, v).y);
      }
    }
  }

  // Its refuse predicate lets a test reject chosen points.
  ProjTransform2000To1992 proj_;
  int pointsLeft_ = 0;
  cadsim::CadSession session_;
  std::filesystem::path folder_ = MakeScratchFolder("basic-route");
};

TEST_F(BasicRoute, EveryElementFollowsProjOnV7AndV8) {
  // V7 moves a raster reference as an element; V8's raster attachments follow
  // their georeference, set through COM after the macro.
  for (const char* version : {kV7, kV8}) {
    SCOPED_TRACE(version);
    // Reloads the survey drawing after the previous version changed it.
    SetUp();
    session_.productVersion = version;
    const cadsim::Drawing source = session_.Document();
    // Default options protect unrotated texts and cells, hence turnAtZero false below.
    RunRoute({});
    EXPECT_EQ(pointsLeft_, 0);
    ExpectSurveyTransformed(source, false, version == kV7);
  }
}

TEST_F(BasicRoute, WhatTheTransformationRefusesOrHasNoPlaceStaysWhereItWas) {
  session_.productVersion = kV7;
  cadsim::Drawing d;
  // The first argument of refuse is the northing, so only this third vertex, at 5585000, goes past
  // 5570000.
  d.Add(Make("LWPOLYLINE", {{7424000, 5548000, 0}, {7440000, 5560000, 0}, {7460000, 5585000, 0}}));
  Entity far = Make("TEXT", {{7424500, 5590000, 0}, {0, 0, 0}});
  // At northing 5590000 the text is refused, so both its position and its rotation of 0.5 must
  // stay.
  far.text = "far", far.height = 1, far.rotation = 0.5;
  d.Add(far);
  Entity atZero = Make("CIRCLE", {{0, 5548000, 0}});  // an origin on an axis: no reference point
  atZero.radius = 1;
  d.Add(atZero);
  session_.Document() = d;
  proj_.refuse = [](double X, double) { return X > 5570000; };
  RunRoute({});
  // Two points are reported left, while every other vertex is transformed.
  EXPECT_EQ(pointsLeft_, 2);
  const cadsim::Drawing& after = session_.Document();
  ExpectAt(after.entities[0].points[0], d.entities[0].points[0]);
  ExpectAt(after.entities[0].points[1], d.entities[0].points[1]);
  // A refused vertex must keep its old coordinates and not take the transformation's failed
  // result.
  EXPECT_EQ(after.entities[0].points[2].x, 7460000);  // where it was, never 0,0
  EXPECT_EQ(after.entities[0].points[2].y, 5585000);
  EXPECT_EQ(after.entities[1].points[0].y, 5590000);
  EXPECT_EQ(after.entities[1].rotation, 0.5);
  EXPECT_EQ(after.entities[2].points[0].x, 0);
  EXPECT_EQ(after.entities[2].points[0].y, 5548000);
  EXPECT_EQ(after.entities[2].radius, 1);
}

TEST_F(BasicRoute, TextsAtAQuarterOrHalfTurnAreTurnedDespiteTheOption) {
  session_.productVersion = kV8;
  cadsim::Drawing d;
  for (const double rotation : {0.0, kPi / 2, kPi, -kPi / 2}) {
    // Offsetting by rotation times 10 m keeps the four texts at different places.
    Entity text = Make("TEXT", {{7424500 + rotation * 10, 5548100, 0}, {0, 0, 0}});
    text.text = "T", text.height = 1, text.rotation = rotation;
    d.Add(text);
  }
  session_.Document() = d;
  RunRoute({});  // "unrotated" texts keep their rotation
  for (std::size_t i = 0; i < d.entities.size(); ++i) {
    const Entity &was = d.entities[i], &is = session_.Document().entities[i];
    SCOPED_TRACE(was.rotation);
    ExpectAt(is.points[0], was.points[0]);
    // Only rotation 0 counts as unrotated; the quarter and half turns still get the grid rotation.
    EXPECT_NEAR(is.rotation, was.rotation + (was.rotation == 0 ? 0 : Local(was.points[0]).first), 1e-6);
  }
}

TEST_F(BasicRoute, OptionsOffTurnTextsAndCellsAtZeroAndScaleCells) {
  session_.productVersion = kV7;
  const cadsim::Drawing source = session_.Document();
  DrawingTransformOptions free;
  // With all three protections off, unrotated texts and cells are turned and cells are scaled.
  free.noRotateUnrotatedText = free.noRotateUnrotatedSymbol = free.noScaleSymbol = false;
  RunRoute(free);
  ExpectSurveyTransformed(source, true, true);
}

TEST_F(BasicRoute, TheGlobalOriginIsSetAndTheCoordinatesComeOutAsTransformed) {
  // The design plane's lower-left corner lies at 7,000,000 5,000,000; it is
  // given 400,000 200,000, where the 1992 drawing fits.
  session_.productVersion = kV7;
  session_.globalOriginX = 7000000, session_.globalOriginY = 5000000;
  const cadsim::Drawing source = session_.Document();
  DrawingTransformOptions options;
  options.setGlobalOrigin = true;
  options.globalOriginX = 400000, options.globalOriginY = 200000;
  options.globalOriginXText = "400000", options.globalOriginYText = "200000";
  RunRoute(options);
  // The go= key-in typed after the macro has set the new origin.
  EXPECT_EQ(session_.globalOriginX, 400000);
  EXPECT_EQ(session_.globalOriginY, 200000);
  ExpectSurveyTransformed(source, false, true);
}

}  // namespace
}  // namespace velmora::test
