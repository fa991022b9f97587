// MicroStation 10's element walk over the link's socket, the simulator's
// objects served on a thread of their own: with batches, one call at a time (a
// link that does not send them) and in process, the saved entities come out the
// same, byte for byte, and so do the report and a stop in the first or in a
// later window of elements read ahead.
#include "ProjTransform.h"
#include "ProgramOnRoute.h"
#include "cadlink/LinkSettings.h"
#include "cadtransform/DrawingTransform.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadsim::Drawing;
using cadsim::Entity;
using cadtransform::DrawingTransformReport;

const QString kProgId = QStringLiteral("MicroStationDGN.Application");
constexpr const char* kVersion10 = "10.17.02.61";

// 1150 elements of every type the walk treats apart, in 2000/7 near Kraków:
// line strings and shapes vertex by vertex, lines, arcs, circles, texts and
// cells (turned and not, one of them nameless) as bodies, and a point, which
// goes by the centre of its range and is too small to have one.
Drawing Plan() {
  Drawing d;
  d.blocks.push_back({"S", {0, 0, 0}, {}});
  for (int i = 0; i < 1150; ++i) {
    const double x = 7424000 + (i % 20) * 7.0, y = 5548000 + (i / 20) * 7.0;
    Entity e;
    switch (i % 7) {
      case 0: e.type = "LINE", e.points = {{x, y, 0, 0}, {x + 3, y + 1, 0, 0}}; break;
      case 1: e.type = "LWPOLYLINE", e.points = {{x, y, 0, 0.3}, {x + 2, y, 0, 0}, {x + 2, y + 2, 0, 0}}; break;
      case 2: e.type = "ARC", e.points = {{x, y, 0, 0}}, e.radius = 2, e.startAngle = 0.1, e.endAngle = 2; break;
      case 3:
        e.type = "TEXT", e.points = {{x, y, 0, 0}, {0, 0, 0, 0}}, e.text = "T", e.height = 1;
        e.rotation = i % 14 == 3 ? 0 : 0.7;
        break;
      case 4:
        e.type = "INSERT", e.points = {{x, y, 0, 0}}, e.name = i % 70 == 4 ? "" : "S";
        e.rotation = i % 14 == 4 ? 0 : 0.2;
        break;
      case 5: e.type = "CIRCLE", e.points = {{x, y, 0, 0}}, e.radius = 1.5; break;
      default:
        if (i % 21 == 6) {
          e.type = "POINT", e.points = {{x, y, 3, 0}};
        } else {
          e.type = "LWPOLYLINE", e.closed = true;
          e.points = {{x, y, 0, 0}, {x + 4, y, 0, 0}, {x + 4, y + 3, 0, 0}, {x, y + 3, 0, 0}};
        }
    }
    d.Add(e);
  }
  return d;
}

using Route = LinkRoute;

struct Outcome {
  DrawingTransformReport report;
  QByteArray entities;  // the saved DXF's ENTITIES section on
};

class ComWalkOverSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_EQ(cadlink::EnsureSocketFolder(), "");
    ASSERT_TRUE(proj_.Ready());
  }

  Outcome Transform(Route route, const cadtransform::AbortTest& aborted) {
    cadsim::CadSession session;
    cadsim::SimContext context{session, *cadsim::FindPlatform(2), {}, {}, {}, {}};
    context.behaviour.version = QString::fromLatin1(kVersion10);
    session.productVersion = kVersion10;
    session.keyinList = true;
    auto program = std::make_shared<cadsim::SimProgram>(context);
    session.Document() = Plan();
    session.Document().path = (folder_ / "plan.dgn").string();

    ProgramOnRoute served = ServeProgram(route, program, kProgId);
    cadlink::CadLink link(AutomationOnlyServices(*served.automation, desktop_, linkDialogs_, dialogs_));
    link.interactive = false;
    link.platform = 2;
    link.settings = cadlink::DefaultLinkSettings(2);
    link.settings.useAxAuto = true;
    link.OpenCadConnection();
    link.GetCadVersion();  // as connecting to a detected MicroStation does
    link.CloseCadConnection();

    cadtransform::DrawingTransformContext c{link, *served.automation, proj_, {}, aborted};
    Outcome outcome{cadtransform::TransformOpenDrawing(c), {}};
    EXPECT_EQ(outcome.report.route, cadtransform::DrawingRoute::Com);
    served.server.reset();  // the drawing is the test's again
    outcome.entities = SavedEntities(session.Document(), folder_ / "out.dxf");
    EXPECT_GT(outcome.entities.size(), 100'000);
    return outcome;
  }

  std::filesystem::path folder_ = MakeScratchFolder("com-walk-over-socket");
  ProjTransform2000To1992 proj_;
  cadlink::test::FakeDesktop desktop_;
  cadlink::test::ScriptedLinkDialogs linkDialogs_;
  ScriptedDialogs dialogs_{DialogAnswer::Yes};
};

TEST_F(ComWalkOverSocket, BatchesChangeNothingInTheDrawingOrTheReport) {
  // The stop is asked before elements 1, 101, 201...: stopped at ask n, (n - 1) * 100 are done.
  for (const int stopAtAsk : {0, 3, 11}) {
    SCOPED_TRACE(stopAtAsk);
    const auto aborted = [stopAtAsk]() -> cadtransform::AbortTest {
      return [stopAtAsk, asks = std::make_shared<int>(0)] { return ++*asks == stopAtAsk; };
    };
    const Outcome reference = Transform(Route::InProcess, aborted());
    EXPECT_EQ(reference.report.entities, stopAtAsk ? (stopAtAsk - 1) * 100 : 1150);
    EXPECT_EQ(reference.report.aborted, stopAtAsk != 0);
    EXPECT_GT(reference.report.changed, 0);
    for (const Route route : {Route::SocketBatches, Route::SocketOneByOne}) {
      SCOPED_TRACE(static_cast<int>(route));
      const Outcome outcome = Transform(route, aborted());
      EXPECT_FALSE(outcome.report.lost);
      EXPECT_EQ(outcome.report.entities, reference.report.entities);
      EXPECT_EQ(outcome.report.changed, reference.report.changed);
      EXPECT_EQ(outcome.report.skipped, reference.report.skipped);
      EXPECT_EQ(outcome.report.entitiesLeft, reference.report.entitiesLeft);
      EXPECT_EQ(outcome.report.aborted, reference.report.aborted);
      EXPECT_TRUE(outcome.entities == reference.entities) << "the drawings differ";
    }
  }
}

}  // namespace
}  // namespace velmora::test
