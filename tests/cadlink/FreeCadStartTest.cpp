// Starting FreeCAD on demand: the command started, the add-on's socket
// awaited, and a clear message when FreeCAD cannot start or never serves.
// (A real FreeCAD started so: tests/e2e/FreeCadEndToEndTest.cpp.)
#include <gtest/gtest.h>

#include "cadlink/Automation.h"
#include "cadlink/FreeCad.h"
#include "cadlink/FreeCadStart.h"

namespace velmora::cadlink {
namespace {

// Answers for FreeCAD from the `answerFrom`-th lookup on.
class StartingAutomation : public Automation {
 public:
  explicit StartingAutomation(int answerFrom) : answerFrom_(answerFrom) {}
  Variant GetActiveObject(const QString& progId) override {
    EXPECT_EQ(progId, QLatin1String(kFreeCadProgId));
    if (++lookups < answerFrom_) throw AutomationError(LinkError::Unreachable, "nothing there");
    return ObjectRef::Application();
  }
  Variant CreateObject(const QString&) override { throw AutomationError(LinkError::Unreachable, "no"); }
  Variant Get(const Variant&, const QString&, const VariantList&) override { return {}; }
  void Set(const Variant&, const QString&, const Variant&, const VariantList&) override {}
  Variant Call(const Variant&, const QString&, const VariantList&) override { return {}; }
  void Release(const Variant&) override {}
  int lookups = 0;

 private:
  int answerFrom_;
};

TEST(FreeCadStart, TheStartedProgramIsAwaitedUntilTheAddOnServes) {
  StartingAutomation automation(3);
  EXPECT_EQ(StartFreeCadWithAddon(automation, {{"sleep", "3"}, 60000}), QString());
  EXPECT_EQ(automation.lookups, 3);
}

TEST(FreeCadStart, AFreeCadThatCannotStartOrDoesNotServeIsToldWhy) {
  struct Case {
    QStringList command;
    int waitMs;
    const char* said;
  };
  const Case cases[] = {
      {{"/no/such/freecad", "-"}, 60000, "/no/such/freecad"},
      // Gone at once (as when it hands its files to a FreeCAD already running):
      // said without waiting out the minute.
      {{"true"}, 60000, "ended"},
      {{"sleep", "5"}, 1000, "within 1 s"},
      {{}, 60000, "FreeCAD"},
  };
  for (const Case& c : cases) {
    StartingAutomation never(1 << 30);
    const QString message = StartFreeCadWithAddon(never, {c.command, c.waitMs});
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("FreeCAD"))) << message.toStdString();
  }
}

TEST(FreeCadStart, TheDefaultCommandPutsTheLoneDashBeforeItsOption) {
  const QStringList command = DefaultFreeCadCommand();
  ASSERT_EQ(command.size(), 4);
  EXPECT_EQ(command.mid(0, 3), (QStringList{"freecad", "-", "-M"}));
  EXPECT_TRUE(command[3].endsWith("/freecad/VelmoraLink"));
  EXPECT_TRUE(FreeCadStart().command.isEmpty()) << "nothing is started unless the program asks";
}

}  // namespace
}  // namespace velmora::cadlink
