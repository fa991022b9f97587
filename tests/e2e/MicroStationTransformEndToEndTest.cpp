// The MicroStation BASIC route in the real velmora-cadsim on a virtual X
// display: MicroStation V7 over DDE and V8 over automation transform a survey
// drawing from 2000/7 to 1992 with the analysis and transformation macros (and
// V8's raster attachments through its raster manager); the saved drawing is
// compared with PROJ and with the program's own DXF file transformer.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "../cadtransform/ProjTransform.h"
#include "DxfFile.h"
#include "LinkTestSupport.h"
#include "OpenDesktop.h"
#include "SimulatorProcess.h"
#include "cadlink/CadLink.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "cadlink/SocketFolder.h"
#include "cadtransform/DrawingTransform.h"
#include "common/Registry.h"
#include "files/DxfFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadlink::SocketKind;
using cadsim::Entity;
using cadsim::Vertex;

// Tolerance for coordinates in metres: one millimetre.
constexpr double kMillimetre = 0.001;

// Builds an entity of the given DXF type at the given points. Callers set the other fields
// afterwards.
Entity Make(const char* type, std::vector<Vertex> points) {
  Entity e;
  e.type = type;
  e.points = std::move(points);
  return e;
}

// Kraków in 2000/7: lines, line strings (one with bulges), a shape, an arc, a
// circle, texts at 0 and turned, cells at 0 and turned, a raster.
cadsim::Drawing SurveyDrawing() {
  cadsim::Drawing d;
  // Block "S" holds a circle of radius 1 at its origin, and both INSERT cells below refer to it.
  d.blocks.push_back({"S", {0, 0, 0}, {Make("CIRCLE", {{0, 0, 0}})}});
  d.blocks.back().entities[0].radius = 1;
  d.Add(Make("LINE", {{7424000, 5548000, 0}, {7424020, 5548010, 0}}));
  // The bulges 0.5 and -0.25 on the first and third vertices must come back unchanged, since the
  // check below compares them exactly.
  d.Add(Make("LWPOLYLINE", {{7424200, 5548000, 0, 0.5}, {7424260, 5548000, 0, 0}, {7424260, 5548040, 0, -0.25}}));
  // A closed rectangle of four vertices, 50 by 60 m: the shape.
  Entity shape = Make("LWPOLYLINE", {{7424100, 5548200, 0}, {7424150, 5548200, 0}, {7424150, 5548260, 0}, {7424100, 5548260, 0}});
  shape.closed = true;
  d.Add(shape);
  Entity arc = Make("ARC", {{7424300, 5548100, 0}});
  // Radius 20 with a sweep from 0.2 to 1.5 rad. The checks below need the sweep kept and the start
  // angle turned by the grid rotation.
  arc.radius = 20, arc.startAngle = 0.2, arc.endAngle = 1.5;
  d.Add(arc);
  Entity circle = Make("CIRCLE", {{7424400, 5548100, 0}});
  circle.radius = 5;
  d.Add(circle);
  // Text at rotation 0, which must stay at 0 after the transform.
  Entity level = Make("TEXT", {{7424500, 5548100, 0}, {0, 0, 0}});
  level.text = "A", level.height = 2;
  d.Add(level);
  Entity turned = Make("TEXT", {{7424520, 5548100, 0}, {0, 0, 0}});
  turned.text = "B", turned.height = 2, turned.rotation = 0.5;
  d.Add(turned);
  // Cells at rotation 0 and 0.3 rad, placed at x 7424600 and 7424900 by the rotation times 1000.
  for (const double rotation : {0.0, 0.3}) {
    Entity cell = Make("INSERT", {{7424600 + rotation * 1000, 5548100, 0}});
    cell.name = "S", cell.rotation = rotation;
    d.Add(cell);
  }
  // The points are the insertion point, then the step per pixel along u and along v: 0.05 m each.
  // With 1000 by 500 pixels this gives 50 m by 25 m.
  Entity image = Make("IMAGE", {{7424800, 5548000, 0}, {0.05, 0, 0}, {0, 0.05, 0}});  // 50 m x 25 m
  image.name = "ortho.tif", image.imageWidth = 1000, image.imageHeight = 500;
  d.Add(image);
  return d;
}

// Returns the n-th entity of `type`, counting from 0, because n drops only when the type matches.
// If there is none, it records a failure and returns the first entity so the caller can go on,
// which needs at least one entity.
const Entity& Nth(const cadsim::Drawing& d, const char* type, int n = 0) {
  for (const Entity& e : d.entities)
    if (e.type == type && n-- == 0) return e;
  ADD_FAILURE() << "no " << type;
  return d.entities.front();
}

// The drawing point of pixel (u, v) is the origin plus u times the u step plus v times the v step.
// For (1000, 500) on the source image this gives 7424850, 5548025.
Vertex Corner(const Entity& image, double u, double v) {
  return {image.points[0].x + image.points[1].x * u + image.points[2].x * v,
          image.points[0].y + image.points[1].y * u + image.points[2].y * v, 0, 0};
}

class MicroStationTransformEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop_ = OpenDesktop(); }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override {
    // Each case below also renews the runtime folder, because each one starts its own simulator.
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_TRUE(cadlink::EnsureSocketFolder().isEmpty());
    if (!desktop_->Unavailable().isEmpty()) GTEST_SKIP() << desktop_->Unavailable().toStdString();
    ASSERT_TRUE(proj_.Ready());
  }
  // The link to MicroStation `code`, over automation or DDE, as detection leaves it.
  cadlink::CadLink& Link(int code, bool ole) {
    cadlink::SocketAutomationOptions options;
    options.timeouts = {1000, 5000};
    options.busyLimitMs = 10000;
    options.createWaitMs = 3000;
    automation_ = std::make_unique<cadlink::SocketAutomation>(options);
    cadlink::CadLinkServices services;
    services.automation = automation_.get();
    services.makeDdeClient = [] { return std::make_unique<cadlink::SocketDdeClient>(cadlink::LinkTimeouts{1000, 5000}, 10000); };
    services.desktop = desktop_;
    services.linkDialogs = &linkDialogs_;
    services.userDialogs = &dialogs_;
    services.applicationTitle = QStringLiteral("Velmora");
    link_ = std::make_unique<cadlink::CadLink>(services);
    link_->platform = code;
    link_->interactive = false;
    WriteRegistryString(RegistryRoot::CurrentUser, cadlink::PlatformKeyPath(code, 0), "useaxauto", ole ? "1" : "0");
    EXPECT_TRUE(link_->InitCadLink());
    link_->settings.useAxAuto = ole;
    link_->CloseCadConnection();
    return *link_;
  }
  // Turns the source vertex into the expected 1992 vertex. The coordinate order is swapped on the
  // way in and on the way out, and z and bulge are kept.
  Vertex Expected(const Vertex& v) {
    const TransformedPoint t = proj_.Transform(v.y, v.x);
    EXPECT_TRUE(t.ok);
    return {t.y, t.x, v.z, v.bulge};
  }
  void ExpectAt(const Vertex& actual, const Vertex& source) {
    const Vertex e = Expected(source);
    EXPECT_NEAR(actual.x, e.x, kMillimetre);
    EXPECT_NEAR(actual.y, e.y, kMillimetre);
  }
  // Transforms v and a point 10 m north of it, then measures the angle between the image of that
  // northward step and the drawing's y axis. The angle is negated to give the counter-clockwise
  // turn that rotated elements should gain.
  double GridRotation(const Vertex& v) {
    const Vertex a = Expected(v), b = Expected({v.x, v.y + 10, 0, 0});
    return -std::atan2(b.x - a.x, b.y - a.y);
  }

  static inline cadlink::X11Desktop* desktop_ = nullptr;
  ProjTransform2000To1992 proj_;
  std::unique_ptr<cadlink::SocketAutomation> automation_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::No};
  std::unique_ptr<cadlink::CadLink> link_;
};

TEST_F(MicroStationTransformEndToEnd, SurveyDrawingOnV7AndV8FollowsProjAndTheDxfFileTransformer) {
  struct Case {
    int code;
    bool ole;
    const char* service;  // waited for before the link looks
    SocketKind kind;
    const char* progId;
    // Only V7 has setGlobalOrigin set, so only V7 moves the global origin to 400000, 200000.
    bool setGlobalOrigin;
    bool processImages;
  };
  // Both designs have their global origin away from 0,0; V7 moves it to where
  // the 1992 drawing fits, V8 keeps it.
  const std::vector<Case> cases{
      {1, false, "Ustn", SocketKind::Dde, "MicroStation.Application", true, true},
      {2, true, "MicroStationDGN.Application", SocketKind::Ole, "MicroStationDGN.Application", false, true},
      // V8 leaves its raster attachments where they are without "Przetwarzaj rastry"
      {2, true, "MicroStationDGN.Application", SocketKind::Ole, "MicroStationDGN.Application", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.processImages ? "" : " without rasters"));
    cadlink::test::UseFreshRuntimeFolder();
    const auto folder = MakeScratchFolder("msbasic");
    const std::string path = (folder / "plan.dxf").string();
    const cadsim::Drawing source = SurveyDrawing();
    ASSERT_TRUE(cadsim::SaveDxf(path, source).ok);
    // The simulator opens the design with its global origin at 7000000, 5000000, away from 0,0.
    SimulatorProcess sim(QStringList{"--platform", QString::number(c.code), "--drawing", QString::fromStdString(path),
                                     "--global-origin", "7000000,5000000"});
    ASSERT_TRUE(sim.Serves(c.kind, c.service));
    ASSERT_TRUE(sim.Serves(SocketKind::Ole, c.progId));
    cadlink::CadLink& link = Link(c.code, c.ole);

    DrawingTransformOptions options;
    options.setGlobalOrigin = c.setGlobalOrigin;
    options.processImages = c.processImages;
    // The origin is given both as numbers and as the text typed in the dialog.
    options.globalOriginX = 400000, options.globalOriginY = 200000;
    options.globalOriginXText = "400000", options.globalOriginYText = "200000";
    // There is no abort test, so the transform runs to the end.
    cadtransform::DrawingTransformContext context{link, *automation_, proj_, options, {}};
    const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(context);
    EXPECT_EQ(report.route, cadtransform::DrawingRoute::Basic);
    EXPECT_TRUE(report.started);
    // Every point and every element must have been transformed.
    EXPECT_EQ(report.pointsLeft + report.entitiesLeft, 0);
    EXPECT_FALSE(link.connectionOpen);
    // MicroStation has written every change to the design file: nothing to save

    cadsim::Drawing saved;
    ASSERT_TRUE(cadsim::LoadDxf(path, saved).ok);
    // The first LWPOLYLINE is the bulged line string and the second is the closed shape. Both keep
    // their vertex count and bulges.
    for (int n = 0; n < 2; ++n) {
      const Entity &was = Nth(source, "LWPOLYLINE", n), &is = Nth(saved, "LWPOLYLINE", n);
      ASSERT_EQ(is.points.size(), was.points.size());
      for (std::size_t k = 0; k < was.points.size(); ++k) {
        ExpectAt(is.points[k], was.points[k]);
        EXPECT_EQ(is.points[k].bulge, was.points[k].bulge);
      }
    }
    for (int k = 0; k < 2; ++k) ExpectAt(Nth(saved, "LINE").points[k], Nth(source, "LINE").points[k]);
    const Entity &arcWas = Nth(source, "ARC"), &arc = Nth(saved, "ARC");
    ExpectAt(arc.points[0], arcWas.points[0]);
    // The grid rotation at the arc must be above 0.02 rad. Otherwise an arc left unturned would
    // still pass the 1e-6 start-angle check.
    const double theta = GridRotation(arcWas.points[0]);
    EXPECT_GT(theta, 0.02);
    // std::remainder folds each angle difference into [-π, π], so a result that differs by a whole
    // turn still counts as equal.
    EXPECT_NEAR(std::remainder(arc.endAngle - arc.startAngle - (arcWas.endAngle - arcWas.startAngle), 2 * std::numbers::pi), 0, 1e-9);
    EXPECT_NEAR(std::remainder(arc.startAngle - arcWas.startAngle - theta, 2 * std::numbers::pi), 0, 1e-6);
    ExpectAt(Nth(saved, "CIRCLE").points[0], Nth(source, "CIRCLE").points[0]);
    for (int n = 0; n < 2; ++n) {
      const Entity &was = Nth(source, "TEXT", n), &is = Nth(saved, "TEXT", n);
      ExpectAt(is.points[0], was.points[0]);
      // The text at rotation 0 stays at 0, and only the turned text gains the grid rotation. The
      // cells below follow the same rule.
      EXPECT_NEAR(is.rotation, was.rotation + (n == 1 ? GridRotation(was.points[0]) : 0), 1e-6);
      const Entity &cellWas = Nth(source, "INSERT", n), &cell = Nth(saved, "INSERT", n);
      ExpectAt(cell.points[0], cellWas.points[0]);
      EXPECT_NEAR(cell.rotation, cellWas.rotation + (n == 1 ? GridRotation(cellWas.points[0]) : 0), 1e-6);
      EXPECT_EQ(cell.scaleX, 1);
    }
    const Entity &imageWas = Nth(source, "IMAGE"), &image = Nth(saved, "IMAGE");
    // The four pixel corners of the 1000 by 500 raster.
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}) {
      if (c.processImages) {
        ExpectAt(Corner(image, u, v), Corner(imageWas, u, v));
      } else {
        // Without raster processing the attachment must not move at all, so the tolerance is 1e-9
        // instead of a millimetre.
        EXPECT_NEAR(Corner(image, u, v).x, Corner(imageWas, u, v).x, 1e-9);
        EXPECT_NEAR(Corner(image, u, v).y, Corner(imageWas, u, v).y, 1e-9);
      }
    }
    // The comparison with the file transformer runs only for the cases that process rasters.
    if (!c.processImages) continue;

    // The same drawing through the program's own DXF file transformer.
    const std::string own = (folder / "own.dxf").string();
    // The source is written to a file of its own, because plan.dxf now holds MicroStation's
    // result.
    ASSERT_TRUE(cadsim::SaveDxf((folder / "source.dxf").string(), source).ok);
    ASSERT_TRUE(TransformDxfFile((folder / "source.dxf").string(), own, proj_).ok);
    cadsim::Drawing byFile;
    ASSERT_TRUE(cadsim::LoadDxf(own, byFile).ok);
    // MainEntities gives indices into entities, and the two drawings are paired in that order.
    ASSERT_EQ(byFile.MainEntities().size(), saved.MainEntities().size());
    for (std::size_t i = 0; i < saved.MainEntities().size(); ++i) {
      const Entity& a = saved.entities[saved.MainEntities()[i]];
      const Entity& b = byFile.entities[byFile.MainEntities()[i]];
      SCOPED_TRACE(a.type);
      // texts and rasters: their insertion point (a raster's axes are directions)
      const std::size_t compared = a.type == "TEXT" || a.type == "IMAGE" ? 1 : a.points.size();
      for (std::size_t k = 0; k < compared; ++k) {
        EXPECT_NEAR(a.points[k].x, b.points[k].x, kMillimetre);
        EXPECT_NEAR(a.points[k].y, b.points[k].y, kMillimetre);
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
