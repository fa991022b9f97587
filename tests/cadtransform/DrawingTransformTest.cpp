// TransformOpenDrawing on the ActiveX walk against the simulator's AutoCAD
// objects: a survey drawing in 2000/7 transformed to 1992, compared with
// PROJ and with the program's own DXF file transformer.
#include <cmath>
#include <numbers>

#include "ProjTransform.h"
#include "SimulatorFixture.h"
#include <QFile>

#include "cadtransform/DrawingTransform.h"
#include "common/ExchangeFolder.h"
#include "files/DxfFile.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadsim::Drawing;
using cadsim::Entity;
using cadsim::Vertex;
using cadtransform::DrawingRoute;
using cadtransform::DrawingTransformContext;
using cadtransform::DrawingTransformReport;

// Comparison tolerance for coordinates. Drawing units are metres here, as the 10 m step in Local
// assumes.
constexpr double kMillimetre = 0.001;

// Sets only the type and points; callers fill radius, angles, text, names and flags afterwards.
Entity Make(const char* type, std::vector<Vertex> points) {
  Entity e;
  e.type = type;
  e.points = std::move(points);
  return e;
}

// Kraków in 2000/7 (x east, y north).
Drawing SurveyDrawing() {
  Drawing d;
  // Block S holds a unit-radius circle at its own origin. The two INSERTs added below refer to it
  // by name.
  d.blocks.push_back({"S", {0, 0, 0}, {Make("CIRCLE", {{0, 0, 0}})}});
  d.blocks.back().entities[0].radius = 1;
  d.Add(Make("LINE", {{7424000, 5548000, 0}, {7424100, 5548050, 0}}));
  // Bulges of 0.5, 0 and -0.25 sit on the vertices. ExpectAt requires each one to come back
  // unchanged while the vertices move.
  Entity bulged = Make("LWPOLYLINE", {{7424200, 5548000, 0, 0.5}, {7424260, 5548000, 0, 0}, {7424260, 5548040, 0, -0.25}});
  bulged.closed = true;
  d.Add(bulged);
  // Spans 36 km east and 37 km north, so its vertices lie where the transform differs from place
  // to place. The refusal test reuses it with its last vertex refused.
  d.Add(Make("LWPOLYLINE", {{7424000, 5548000, 0}, {7440000, 5560000, 0}, {7460000, 5585000, 0}}));
  Entity arc = Make("ARC", {{7424300, 5548100, 0}});
  // The sweep is 1.5 - 0.2 = 1.3. The walk must keep it and shift only the start by the grid
  // rotation.
  arc.radius = 20, arc.startAngle = 0.2, arc.endAngle = 1.5;
  d.Add(arc);
  Entity circle = Make("CIRCLE", {{7424400, 5548100, 0}});
  circle.radius = 5;
  d.Add(circle);
  Entity level = Make("TEXT", {{7424500, 5548100, 0}, {0, 0, 0}});
  level.text = "A", level.height = 2;
  d.Add(level);
  Entity turned = level;
  // The copy starts from the level text, so its handle is cleared before it is added as a second
  // entity.
  turned.handle.clear();
  turned.text = "B", turned.rotation = 0.5, turned.points[0].x = 7424520;
  d.Add(turned);
  // Builds two inserts, at x 7424600 with rotation 0 and at x 7424900 with rotation 0.3. Each is
  // followed by its ATTRIB, 1 m east and 1 m north of the insertion point, and a SEQEND that ends
  // its attribute list.
  for (const double rotation : {0.0, 0.3}) {
    Entity insert = Make("INSERT", {{7424600 + rotation * 1000, 5548100, 0}});
    insert.name = "S", insert.rotation = rotation, insert.hasAttributes = true;
    d.Add(insert);
    Entity attribute = Make("ATTRIB", {{insert.points[0].x + 1, 5548101, 0}, {0, 0, 0}});
    attribute.name = "NR", attribute.text = "12", attribute.height = 1;
    d.Add(attribute);
    d.Add(Make("SEQEND", {}));
  }
  return d;
}

class ActiveXRoute : public SimulatedAutoCad {
 protected:
  // The context carries the simulator's link and automation objects, the PROJ transform, the
  // options and aborted_. TransformOpenDrawing then works on whatever drawing Open made current.
  DrawingTransformReport Run(DrawingTransformOptions options = {}) {
    DrawingTransformContext context{Link(), automation_, proj_, options, aborted_};
    return cadtransform::TransformOpenDrawing(context);
  }
  // Drawing x is east and y north, while the transform takes and returns geodetic X north, Y east.
  // The pair is swapped on the way in and out, and z and bulge pass through.
  Vertex Expected(const Vertex& v) {
    const TransformedPoint t = proj_.Transform(v.y, v.x);
    EXPECT_TRUE(t.ok);
    return {t.y, t.x, v.z, v.bulge};
  }
  void ExpectAt(const Vertex& actual, const Vertex& source) {
    const Vertex e = Expected(source);
    EXPECT_NEAR(actual.x, e.x, kMillimetre);
    EXPECT_NEAR(actual.y, e.y, kMillimetre);
    // Bulge is compared exactly, since the walk moves vertices but must not alter arc segments'
    // bulge values.
    EXPECT_EQ(actual.bulge, source.bulge);
  }
  // The grid rotation and scale at a point of the drawing, measured over 10 m.
  std::pair<double, double> Local(const Vertex& v) {
    // Transforms the point and the point 10 m north of it. The image of that north step gives the
    // rotation, counterclockwise positive, and the scale. A step landing at dx -0.26, dy 9.997
    // gives theta = 0.026 rad (about 1.5°) and scale 10.0004 / 10 = 1.00004.
    const Vertex a = Expected(v), b = Expected({v.x, v.y + 10, 0, 0});
    return {-std::atan2(b.x - a.x, b.y - a.y), std::hypot(b.x - a.x, b.y - a.y) / 10};
  }
  // n counts down only on entities of the wanted type, so n = 1 returns the second match. When
  // there is none, the failure is recorded and the first entity is returned so the test can carry
  // on.
  const Entity& Nth(const Drawing& d, const char* type, int n = 0) {
    for (const Entity& e : d.entities)
      if (e.type == type && n-- == 0) return e;
    ADD_FAILURE() << "no " << type;
    return d.entities.front();
  }

  ProjTransform2000To1992 proj_;
  // Left empty unless a test assigns a lambda. Run hands it to the walk as its abort test.
  cadtransform::AbortTest aborted_;
};

TEST_F(ActiveXRoute, SurveyDrawingFollowsProjAndTheDxfFileTransformer) {
  ASSERT_TRUE(proj_.Ready());
  const auto folder = MakeScratchFolder("activex");
  const Drawing source = SurveyDrawing();
  const std::string path = (folder / "plan.dxf").string();
  Open(source, path);
  const DrawingTransformReport report = Run();
  EXPECT_EQ(report.route, DrawingRoute::ActiveX);
  // The simulator reports platform 12. With the name "AutoCAD", ChooseDrawingRoute maps this to
  // ActiveX in the last test.
  EXPECT_EQ(Link().platform, 12);
  EXPECT_TRUE(report.started);
  // Nine entities: one LINE, two LWPOLYLINEs, the ARC, the CIRCLE, two TEXTs and two INSERTs. The
  // ATTRIBs, SEQENDs and the block's own circle are not counted.
  EXPECT_EQ(report.entities, 9);
  EXPECT_EQ(report.changed, 9);
  EXPECT_EQ(report.pointsLeft + report.entitiesLeft + report.lispEntities, 0);
  EXPECT_FALSE(Link().connectionOpen);  // the walk closed what it opened

  const Drawing& after = session_.Document();
  for (const char* type : {"LINE", "LWPOLYLINE"}) {
    // The first two letters pick out "LWPOLYLINE", which has two entities to compare. "LINE" has
    // one.
    for (int n = 0; n < (type[0] == 'L' && type[1] == 'W' ? 2 : 1); ++n) {
      const Entity &was = Nth(source, type, n), &is = Nth(after, type, n);
      ASSERT_EQ(is.points.size(), was.points.size());
      for (std::size_t k = 0; k < was.points.size(); ++k) ExpectAt(is.points[k], was.points[k]);
      EXPECT_EQ(is.closed, was.closed);
    }
  }
  // Rotation and scale are taken at the arc's centre and reused for the circle 100 m away, hence
  // the looser 1e-5 on its radius.
  const auto [theta, scale] = Local(Nth(source, "ARC").points[0]);
  EXPECT_GT(theta, 0.02);  // zone 7 -> 1992 near Kraków: about 1.5°
  {
    const Entity &was = Nth(source, "ARC"), &is = Nth(after, "ARC");
    ExpectAt(is.points[0], was.points[0]);
    EXPECT_NEAR(is.endAngle - is.startAngle, was.endAngle - was.startAngle, 1e-12);  // the sweep
    EXPECT_NEAR(is.startAngle, was.startAngle + theta, 1e-6);
    EXPECT_NEAR(is.radius, was.radius * scale, 1e-6);
    EXPECT_NEAR(Nth(after, "CIRCLE").radius, 5 * scale, 1e-5);
    ExpectAt(Nth(after, "CIRCLE").points[0], Nth(source, "CIRCLE").points[0]);
  }
  {
    const Entity &level = Nth(after, "TEXT", 0), &turned = Nth(after, "TEXT", 1);
    ExpectAt(level.points[0], Nth(source, "TEXT", 0).points[0]);
    ExpectAt(turned.points[0], Nth(source, "TEXT", 1).points[0]);
    EXPECT_EQ(level.rotation, 0);  // "unrotated" texts keep their rotation
    EXPECT_NEAR(turned.rotation, 0.5 + theta, 1e-6);
    EXPECT_EQ(level.height, 2);  // texts are never scaled
    EXPECT_EQ(turned.height, 2);
  }
  for (int n = 0; n < 2; ++n) {
    const Entity &was = Nth(source, "INSERT", n), &is = Nth(after, "INSERT", n);
    ExpectAt(is.points[0], was.points[0]);
    // Under the default options the unrotated insert keeps rotation 0 and the turned one gains
    // theta.
    EXPECT_NEAR(is.rotation, n == 0 ? 0 : 0.3 + theta, 1e-6);
    EXPECT_EQ(is.scaleX, 1);  // symbols keep their size
    // the attribute travels with its block (turned with it, or only moved with the unrotated one)
    const Entity& attribute = Nth(after, "ATTRIB", n);
    const Entity& attributeWas = Nth(source, "ATTRIB", n);
    const Vertex carried = Expected(attributeWas.points[0]);
    // The unrotated block's attribute keeps its (1, 1) offset unturned, so it misses the PROJ
    // point by about 1.41 × 0.026 ≈ 0.037 m. That allows 5 cm, against 1 mm for the turned one.
    EXPECT_NEAR(attribute.points[0].x, carried.x, n == 0 ? 0.05 : kMillimetre);
    EXPECT_NEAR(attribute.points[0].y, carried.y, n == 0 ? 0.05 : kMillimetre);
  }

  // The same drawing through the program's own DXF transformer.
  const std::string own = (folder / "own.dxf").string();
  // The DXF transformer reads the file the drawing was opened from and writes own.dxf. The two
  // results are then compared entity by entity in main-entity order.
  ASSERT_TRUE(TransformDxfFile(path, own, proj_).ok);
  Drawing byFile;
  ASSERT_TRUE(cadsim::LoadDxf(own, byFile).ok);
  ASSERT_EQ(byFile.MainEntities().size(), after.MainEntities().size());
  for (std::size_t i = 0; i < after.MainEntities().size(); ++i) {
    const Entity& a = after.entities[after.MainEntities()[i]];
    const Entity& b = byFile.entities[byFile.MainEntities()[i]];
    SCOPED_TRACE(a.type);
    // For TEXT only the insertion point is compared; the second point was given as 0,0,0 in the
    // source.
    const std::size_t compared = a.type == "TEXT" ? 1 : a.points.size();
    for (std::size_t k = 0; k < compared; ++k) {
      EXPECT_NEAR(a.points[k].x, b.points[k].x, kMillimetre);
      EXPECT_NEAR(a.points[k].y, b.points[k].y, kMillimetre);
    }
    // Entities without a radius compare 0 with 0 here.
    EXPECT_NEAR(a.radius, b.radius, kMillimetre);
  }
}

TEST_F(ActiveXRoute, OptionsOffTurnAndScaleTextsAtZeroAndSymbols) {
  ASSERT_TRUE(proj_.Ready());
  const Drawing source = SurveyDrawing();
  Open(source, (MakeScratchFolder("free") / "plan.dxf").string());
  DrawingTransformOptions free;
  // All three flags are switched off in one chained assignment. Texts and symbols at rotation 0
  // are then turned and symbols scaled.
  free.noRotateUnrotatedText = free.noRotateUnrotatedSymbol = free.noScaleSymbol = false;
  Run(free);
  const auto [theta, scale] = Local(Nth(source, "TEXT").points[0]);
  const Drawing& after = session_.Document();
  EXPECT_NEAR(Nth(after, "TEXT").rotation, theta, 1e-6);
  EXPECT_EQ(Nth(after, "TEXT").height, 2);
  EXPECT_NEAR(Nth(after, "INSERT").rotation, theta, 1e-6);
  EXPECT_NEAR(Nth(after, "INSERT").scaleX, scale, 1e-6);
  ExpectAt(Nth(after, "INSERT").points[0], Nth(source, "INSERT").points[0]);
}

TEST_F(ActiveXRoute, PointsTheTransformationCannotTakeStayAndAreCounted) {
  ASSERT_TRUE(proj_.Ready());
  Drawing source;
  source.Add(Make("LWPOLYLINE", {{7424000, 5548000, 0}, {7440000, 5560000, 0}, {7460000, 5585000, 0}}));
  Entity far = Make("TEXT", {{7424500, 5590000, 0}, {0, 0, 0}});
  far.text = "far", far.height = 1;
  source.Add(far);
  source.Add(Make("LINE", {{7424000, 5548000, 0}, {7424100, 5548050, 0}}));
  Open(source, (MakeScratchFolder("refused") / "plan.dxf").string());
  // The first parameter is the geodetic X, the north value. It refuses only the polyline's third
  // vertex at 5585000 and the text at 5590000.
  proj_.refuse = [](double X, double) { return X > 5570000; };
  const DrawingTransformReport report = Run();
  EXPECT_EQ(report.pointsLeft, 1);
  EXPECT_EQ(report.entitiesLeft, 1);
  // The line and the partly moved polyline count as changed. The refused text counts as left, and
  // its refused point as the one point left.
  EXPECT_EQ(report.changed, 2);
  const Drawing& after = session_.Document();
  const Entity& polyline = Nth(after, "LWPOLYLINE");
  ExpectAt(polyline.points[0], source.entities[0].points[0]);
  ExpectAt(polyline.points[1], source.entities[0].points[1]);
  EXPECT_EQ(polyline.points[2].x, 7460000);  // where it was, never 0,0
  EXPECT_EQ(polyline.points[2].y, 5585000);
  EXPECT_EQ(Nth(after, "TEXT").points[0].y, 5590000);
  ExpectAt(Nth(after, "LINE").points[1], source.entities[2].points[1]);
}

TEST_F(ActiveXRoute, TheAbortFlagStopsTheWalkAtAMultipleOfAHundred) {
  ASSERT_TRUE(proj_.Ready());
  Drawing source;
  for (int i = 0; i < 250; ++i) source.Add(Make("LINE", {{7424000.0 + i, 5548000, 0}, {7424000.0 + i, 5548010, 0}}));
  Open(source, (MakeScratchFolder("abort") / "plan.dxf").string());
  int asked = 0;
  // The walk asks before the 100th and the 200th entity. The second call answers true, so entities
  // 1–199 are moved and the 200th, at index 199, keeps x 7424199.
  aborted_ = [&asked] { return ++asked == 2; };  // pressed between the first and second test
  const DrawingTransformReport report = Run();
  EXPECT_TRUE(report.aborted);
  EXPECT_EQ(report.changed, 199);
  EXPECT_FALSE(report.Untouched());
  EXPECT_EQ(session_.Document().entities[199].points[0].x, 7424199);  // the 200th stays
}

TEST_F(ActiveXRoute, RastersMoveAsBodiesUnlessTheOptionLeavesThem) {
  ASSERT_TRUE(proj_.Ready());
  Drawing source;
  // points[0] is the insertion corner, and points[1] and points[2] are the steps of one pixel
  // along u and v. 1000 × 500 pixels of 0.1 m make 100 m × 50 m.
  Entity image = Make("IMAGE", {{7424800, 5548000, 0}, {0.1, 0, 0}, {0, 0.1, 0}});  // 100 m x 50 m
  image.name = "ortho.tif", image.imageWidth = 1000, image.imageHeight = 500;
  source.Add(image);
  const auto corner = [](const Entity& e, double u, double v) {
    return Vertex{e.points[0].x + e.points[1].x * u + e.points[2].x * v,
                  e.points[0].y + e.points[1].y * u + e.points[2].y * v, 0, 0};
  };
  for (const bool process : {true, false}) {
    SCOPED_TRACE(process);
    // Each round reopens the untransformed source in a fresh folder, so the second round does not
    // start from the first one's result.
    Open(source, (MakeScratchFolder("raster") / "plan.dxf").string());
    DrawingTransformOptions options;
    options.processImages = process;
    const DrawingTransformReport report = Run(options);
    const Entity& after = Nth(session_.Document(), "IMAGE");
    if (!process) {
      EXPECT_EQ(report.skipped, 1);
      EXPECT_EQ(after.points[0].x, 7424800);
      continue;
    }
    // All four pixel corners must land on their PROJ images within 1 mm.
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}) {
      ExpectAt(corner(after, u, v), corner(image, u, v));
    }
  }
}

TEST_F(ActiveXRoute, TheVbaRouteWritesItsRequestAndRemovesIt) {
  Open(SurveyDrawing(), (MakeScratchFolder("vba") / "plan.dxf").string());
  DrawingTransformOptions options;
  options.processImages = false;
  options.noScaleSymbol = false;
  // The 4242 set last in the context must appear as the request's second line, after "Transform".
  DrawingTransformContext context{Link(), automation_, proj_, options, {}, 4242};
  EXPECT_EQ(cadtransform::VbaTransformRequest(context),
            "Transform\n4242\n" + cadtransform::AbortFlagPath().toStdString() + "\n1\n0\n1\n1\n0\n");
  const DrawingTransformReport report = cadtransform::TransformByVba(context);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(ExchangeFilePath("Kadrix_in.tmp"))));
  // With no macro played, nothing reports a start and the first line's x stays 7424000.
  EXPECT_FALSE(report.started);  // the simulator does not play this macro
  EXPECT_EQ(session_.Document().entities[0].points[0].x, 7424000);
}

TEST_F(ActiveXRoute, OtherPlatformsAndNoDrawingChangeNothing) {
  struct Case {
    int platform, versionCode;
    const char* name;
    double version;
    bool vba, prefer;
    DrawingRoute route;
  };
  // The same platform code gives different routes by name, version, version code and settings.
  // Bricscad goes to Vba only when the macro is also preferred. IntelliCAD with version code 222
  // goes to ActiveX instead of Vba. MicroStation 10.16 goes to Com and 8.11 or 7 to Basic.
  const std::vector<Case> cases{
      {12, 0, "AutoCAD", 24, true, true, DrawingRoute::ActiveX},
      {12, 0, "Bricscad", 24, true, true, DrawingRoute::Vba},
      {12, 0, "Bricscad", 24, true, false, DrawingRoute::ActiveX},
      {21, 0, "IntelliCAD", 9, true, true, DrawingRoute::Vba},
      {21, 222, "IntelliCAD", 9, true, true, DrawingRoute::ActiveX},
      {11, 0, "AutoCAD", 14, false, true, DrawingRoute::ActiveX},
      {2, 0, "MicroStation", 10.16, true, true, DrawingRoute::Com},
      {2, 0, "MicroStation", 8.11, true, true, DrawingRoute::Basic},
      {1, 0, "MicroStation", 7, true, true, DrawingRoute::Basic},
      {41, 0, "DesignCAD", 24, true, true, DrawingRoute::None},
  };
  for (const Case& c : cases) {
    cadlink::LinkSettings settings;
    settings.useVbaMacro = c.vba;
    settings.preferVbaMacro = c.prefer;
    EXPECT_EQ(cadtransform::ChooseDrawingRoute(c.platform, c.versionCode, c.name, c.version, settings), c.route)
        << c.platform << " " << c.name;
  }
}

}  // namespace
}  // namespace velmora::test
