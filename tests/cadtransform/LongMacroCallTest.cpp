// A macro that transforms a whole drawing answers only when it is done, which
// on a large drawing is later than the link's reply time. Over the socket, with
// a reply time of a quarter of a second, MicroStation V8's key-in of the
// analysis macro is held back far longer: the BASIC route waits for it within
// the link settings' macro run time and transforms the drawing; a MicroStation
// that stays silent beyond that time ends the route with the drawing as it was,
// as a CAD program that stopped answering.
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

#include "ProjTransform.h"
#include "ProgramOnRoute.h"
#include "cadlink/LinkSettings.h"
#include "cadlink/LongCalls.h"
#include "cadlink/ServerThread.h"
#include "cadlink/SocketAutomation.h"
#include "cadtransform/DrawingTransform.h"
#include "common/Registry.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

using cadlink::LinkResult;
using cadlink::ServedObject;
using cadlink::Variant;
using cadlink::VariantList;

const QString kProgId = QStringLiteral("MicroStationDGN.Application");
constexpr int kReplyMs = 250;
// The longest a held key-in is held when nobody lets it go.
constexpr int kHoldLimitMs = 20000;

// MicroStation's objects, with every key-in held on the serving thread until
// `hold` says to go on, as a macro working on a large drawing holds its caller.
class HeldKeyins : public ServedObject {
 public:
  HeldKeyins(std::shared_ptr<ServedObject> inner, std::function<void()> hold)
      : inner_(std::move(inner)), hold_(std::move(hold)) {}
  LinkResult Get(const QString& n, const VariantList& a) override { return Wrapped(inner_->Get(n, Unwrapped(a))); }
  LinkResult Set(const QString& n, const Variant& v, const VariantList& a) override {
    return inner_->Set(n, v, Unwrapped(a));
  }
  LinkResult Call(const QString& n, const VariantList& a) override {
    if (n.startsWith(QStringLiteral("SendKeyIn"), Qt::CaseInsensitive) ||
        n.startsWith(QStringLiteral("SendCommand"), Qt::CaseInsensitive))
      hold_();
    return Wrapped(inner_->Call(n, Unwrapped(a)));
  }

 private:
  LinkResult Wrapped(LinkResult result) const {
    if (result.ok() && result.value.IsObject() && result.value.ToObject().object)
      result.value = cadlink::Reference(std::make_shared<HeldKeyins>(result.value.ToObject().object, hold_));
    return result;
  }
  static VariantList Unwrapped(const VariantList& args) {
    VariantList items;
    for (const Variant& item : args) {
      const auto* held = item.IsObject() ? dynamic_cast<HeldKeyins*>(item.ToObject().object.get()) : nullptr;
      items << (held ? cadlink::Reference(held->inner_) : item);
    }
    return items;
  }
  std::shared_ptr<ServedObject> inner_;
  std::function<void()> hold_;
};

class HeldProgram : public cadlink::ServedProgram {
 public:
  HeldProgram(std::shared_ptr<cadlink::ServedProgram> inner, std::function<void()> hold)
      : inner_(std::move(inner)), hold_(std::move(hold)) {}
  std::shared_ptr<ServedObject> Application() override {
    return std::make_shared<HeldKeyins>(inner_->Application(), hold_);
  }

 private:
  std::shared_ptr<cadlink::ServedProgram> inner_;
  std::function<void()> hold_;
};

cadsim::Entity Line(double x, double y) {
  cadsim::Entity e;
  e.type = "LWPOLYLINE";
  e.points = {{x, y, 0, 0}, {x + 20, y, 0, 0}, {x + 20, y + 10, 0, 0}};
  return e;
}

TEST(LongMacroCall, TheBasicRouteWaitsForAHeldKeyinWithinTheMacroRunTime) {
  struct Case {
    const char* what;
    int holdMs;           // how long each key-in is held; 0: until let go
    const char* runLimit; // the link settings' macro run time, seconds
    bool transformed;
  };
  const std::vector<Case> cases{
      {"a key-in held for many reply times", 6 * kReplyMs, "30", true},
      {"a MicroStation that stays silent", 0, "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cadlink::test::UseFreshRuntimeFolder();
    ASSERT_EQ(cadlink::EnsureSocketFolder(), "");
    WriteRegistryString(RegistryRoot::CurrentUser, cadlink::MainKeyPath(), cadlink::kMacroRunSecondsValue, c.runLimit);
    const auto folder = MakeScratchFolder("long-macro");

    cadsim::CadSession session;
    cadsim::SimContext context{session, *cadsim::FindPlatform(2), {}, {}, {}, {}};
    context.behaviour.version = QStringLiteral("08.11.09.578");
    session.productVersion = "08.11.09.578";
    session.keyinList = true;
    cadsim::Drawing drawing;
    for (int i = 0; i < 4; ++i) drawing.Add(Line(7424000 + 50.0 * i, 5548000));
    session.Document() = drawing;
    session.Document().path = (folder / "plan.dgn").string();

    std::atomic<bool> letGo{false};
    const int holdMs = c.holdMs;
    auto hold = [&letGo, holdMs] {
      QDeadlineTimer until(holdMs > 0 ? holdMs : kHoldLimitMs);
      while (!until.hasExpired() && !(holdMs == 0 && letGo)) QThread::msleep(5);
    };
    auto program = std::make_shared<HeldProgram>(std::make_shared<cadsim::SimProgram>(context), hold);
    auto server = std::make_unique<cadlink::ServerThread>(
        program, cadlink::SocketPath(cadlink::SocketKind::Ole, kProgId), kProgId);
    cadlink::SocketAutomationOptions options;
    options.timeouts = {1000, kReplyMs};
    cadlink::SocketAutomation automation(options);

    cadlink::test::FakeDesktop desktop;
    cadlink::test::ScriptedLinkDialogs linkDialogs;
    ScriptedDialogs dialogs{DialogAnswer::Yes};
    cadlink::CadLink link(AutomationOnlyServices(automation, desktop, linkDialogs, dialogs));
    link.interactive = false;
    link.platform = 2;
    link.settings = cadlink::DefaultLinkSettings(2);
    link.settings.useAxAuto = true;
    link.OpenCadConnection();
    link.GetCadVersion();
    link.CloseCadConnection();

    ProjTransform2000To1992 proj;
    ASSERT_TRUE(proj.Ready());
    DrawingTransformOptions transformOptions;
    transformOptions.processImages = false;
    cadtransform::DrawingTransformContext transform{link, automation, proj, transformOptions, {}};
    const cadtransform::DrawingTransformReport report = cadtransform::TransformOpenDrawing(transform);
    letGo = true;
    server.reset();  // the drawing is the test's again

    EXPECT_EQ(report.route, cadtransform::DrawingRoute::Basic);
    EXPECT_EQ(report.started, c.transformed);
    EXPECT_EQ(report.lost, !c.transformed);  // a silent MicroStation stopped answering
    EXPECT_EQ(report.changed, c.transformed ? 12 : 0);
    const cadsim::Vertex& first = session.Document().entities[0].points[0];
    const TransformedPoint expected = proj.Transform(5548000, 7424000);
    if (c.transformed) {
      EXPECT_NEAR(first.x, expected.y, 0.001);
      EXPECT_NEAR(first.y, expected.x, 0.001);
    } else {
      EXPECT_EQ(first.x, 7424000);
      EXPECT_EQ(first.y, 5548000);
    }
  }
}

}  // namespace
}  // namespace velmora::test
