// The ActiveX walk over the link's socket, the simulator's objects served on a
// thread of their own: with batches, one call at a time (a link that does not
// send them) and in process, a drawing comes out the same, byte for byte, and
// so do the report and an abort in the first or in a later window of entities read ahead.
#include "ProjTransform.h"
#include "ProgramOnRoute.h"
#include "cadtransform/DrawingTransform.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadsim::Drawing;
using cadsim::Entity;
using cadtransform::DrawingTransformReport;

const QString kProgId = QStringLiteral("AutoCAD.Application");

// 1150 entities of every kind the walk treats apart, in 2000/7 near Kraków,
// with a polyline too long to move as a body (its vertices one by one).
Drawing Plan() {
  Drawing d;
  d.blocks.push_back({"S", {0, 0, 0}, {}});
  for (int i = 0; i < 1150; ++i) {
    const double x = 7424000 + (i % 20) * 7.0, y = 5548000 + (i / 20) * 7.0;
    Entity e;
    switch (i % 6) {
      case 0: e.type = "LINE", e.points = {{x, y, 0, 0}, {x + 3, y + 1, 0, 0}}; break;
      case 1: e.type = "LWPOLYLINE", e.points = {{x, y, 0, 0.3}, {x + 2, y, 0, 0}, {x + 2, y + 2, 0, 0}}; break;
      case 2: e.type = "ARC", e.points = {{x, y, 0, 0}}, e.radius = 2, e.startAngle = 0.1, e.endAngle = 2; break;
      case 3:
        e.type = "TEXT", e.points = {{x, y, 0, 0}, {0, 0, 0, 0}}, e.text = "T", e.height = 1;
        e.rotation = i % 12 == 3 ? 0 : 0.7;
        break;
      case 4: e.type = "INSERT", e.points = {{x, y, 0, 0}}, e.name = "S", e.rotation = i % 12 == 4 ? 0 : 0.2; break;
      default: e.type = "CIRCLE", e.points = {{x, y, 0, 0}}, e.radius = 1.5;
    }
    d.Add(e);
  }
  Entity road;
  road.type = "LWPOLYLINE";
  road.points = {{7424000, 5548000, 0, 0}, {7440000, 5560000, 0, 0}, {7460000, 5585000, 0, 0}};
  d.Add(road);
  return d;
}

using Route = LinkRoute;

struct Outcome {
  DrawingTransformReport report;
  QByteArray entities;  // the saved DXF's ENTITIES section on
};

class WalkOverSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_EQ(cadlink::EnsureSocketFolder(), "");
    ASSERT_TRUE(proj_.Ready());
  }

  Outcome Transform(Route route, const cadtransform::AbortTest& aborted) {
    cadsim::CadSession session;
    cadsim::SimContext context{session, *cadsim::FindPlatform(12), {}, {}, {}, {}};
    auto program = std::make_shared<cadsim::SimProgram>(context);
    session.Document() = Plan();
    session.Document().path = (folder_ / "plan.dxf").string();

    ProgramOnRoute served = ServeProgram(route, program, kProgId);
    cadlink::CadLink link(AutomationOnlyServices(*served.automation, desktop_, linkDialogs_, dialogs_));
    link.interactive = false;

    cadtransform::DrawingTransformContext c{link, *served.automation, proj_, {}, aborted};
    Outcome outcome{cadtransform::TransformOpenDrawing(c), {}};
    served.server.reset();  // the drawing is the test's again
    outcome.entities = SavedEntities(session.Document(), folder_ / "out.dxf");
    return outcome;
  }

  std::filesystem::path folder_ = MakeScratchFolder("walk-over-socket");
  ProjTransform2000To1992 proj_;
  cadlink::test::FakeDesktop desktop_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::Yes};
};

TEST_F(WalkOverSocket, BatchesChangeNothingInTheDrawingOrTheReport) {
  // The flag is looked at before entities 99, 199, ...: pressed at look n, n * 100 - 1 are done.
  for (const int abortAtLook : {0, 2, 11}) {
    SCOPED_TRACE(abortAtLook);
    // A fresh count of looks at the flag for each run.
    const auto aborted = [abortAtLook]() -> cadtransform::AbortTest {
      return [abortAtLook, looks = std::make_shared<int>(0)] { return ++*looks == abortAtLook; };
    };
    const Outcome reference = Transform(Route::InProcess, aborted());
    EXPECT_EQ(reference.report.changed, abortAtLook ? abortAtLook * 100 - 1 : 1151);
    EXPECT_EQ(reference.report.aborted, abortAtLook != 0);
    EXPECT_EQ(reference.report.entitiesLeft + reference.report.pointsLeft + reference.report.lispEntities, 0);
    for (const Route route : {Route::SocketBatches, Route::SocketOneByOne}) {
      SCOPED_TRACE(static_cast<int>(route));
      const Outcome outcome = Transform(route, aborted());
      EXPECT_FALSE(outcome.report.lost);
      EXPECT_EQ(outcome.report.entities, reference.report.entities);
      EXPECT_EQ(outcome.report.changed, reference.report.changed);
      EXPECT_EQ(outcome.report.skipped, reference.report.skipped);
      EXPECT_EQ(outcome.report.aborted, reference.report.aborted);
      EXPECT_TRUE(outcome.entities == reference.entities) << "the drawings differ";
    }
  }
}

}  // namespace
}  // namespace velmora::test
