/*
 * Tests the socket and in-process automation clients, and the socket DDE client, against fake
 * programs. Each SocketAutomationTest gets fresh runtime and socket folders, serves one or more
 * FakeProgram instances through ServerThread at the socket path built from kind and name, and then
 * drives a client with short busy and creation limits. Failures arrive as AutomationError
 * exceptions, and ErrorOf turns each one into a LinkError code for the expectations. The
 * in-process test uses no sockets: it registers active programs and creators directly.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "LinkTestSupport.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/ServerThread.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketDdeClient.h"
#include "common/Registry.h"

namespace velmora::cadlink {
namespace {

using test::FakeProgram;

// Returns the code of the AutomationError the call throws, or None when the call returns normally.
// Any other exception passes through and fails the test.
LinkError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationError& e) {
    return e.code();
  }
  return LinkError::None;
}

class SocketAutomationTest : public ::testing::Test {
 protected:
  // A fresh runtime folder keeps sockets left by earlier tests from being found.
  // EnsureSocketFolder reports success as an empty string.
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    ASSERT_EQ(EnsureSocketFolder(), "");
  }
  // The program is served for as long as the returned object lives. The tests reset it to make a
  // program go away.
  std::unique_ptr<ServerThread> Serve(SocketKind kind, const QString& name,
                                      std::shared_ptr<FakeProgram> program) {
    return std::make_unique<ServerThread>(program, SocketPath(kind, name), name);
  }
  // busyLimitMs bounds how long Busy answers are retried; the Busy test below relies on its 1500
  // ms. createWaitMs bounds how long CreateObject waits for a started program to open its socket.
  SocketAutomationOptions Quick() {
    SocketAutomationOptions options;
    options.busyLimitMs = 1500;
    options.createWaitMs = 400;
    return options;
  }
};

TEST_F(SocketAutomationTest, ActiveObjectsOfTwoProgramsKeepTheirReferencesApart) {
  auto acad = std::make_shared<FakeProgram>();
  auto ustn = std::make_shared<FakeProgram>();
  ustn->application->caption = "MicroStation";
  auto servedAcad = Serve(SocketKind::Ole, "AutoCAD.Application", acad);
  auto servedUstn = Serve(SocketKind::Ole, "MicroStationDGN.Application", ustn);
  SocketAutomation automation(Quick());

  const Variant a = automation.GetActiveObject("AutoCAD.Application");
  const Variant u = automation.GetActiveObject("MicroStationDGN.Application");
  EXPECT_EQ(automation.Get(a, "Caption"), Variant("Fake CAD"));
  EXPECT_EQ(automation.Get(u, "Caption"), Variant("MicroStation"));
  // An identical ProgID reuses the earlier connection and returns the same reference.
  EXPECT_EQ(automation.GetActiveObject("AutoCAD.Application"), a);  // the same connection
  // ProgIDs are matched without regard to case, as on Windows.
  EXPECT_EQ(automation.Get(automation.GetActiveObject("AutoCad.Application"), "Caption"),
            Variant("Fake CAD"));
  // Three connections: one per program, plus the differently cased lookup. Only the identical
  // lookup reused a connection.
  EXPECT_EQ(automation.OpenConnections(), 3);

  const Variant doc = automation.Get(a, "ActiveDocument");
  // A reference may go back as an argument to the program it came from.
  EXPECT_EQ(automation.Call(a, "NameOf", {doc}), Variant("plan.dwg"));
  automation.Call(doc, "SendCommand", {"(princ)\n"});
  // A reference of one program handed to another is refused before it travels.
  EXPECT_EQ(ErrorOf([&] { automation.Call(u, "NameOf", {doc}); }), LinkError::BadRef);
  EXPECT_EQ(ErrorOf([&] { automation.Get(a, "Nothing"); }), LinkError::NoMember);
  EXPECT_EQ(ErrorOf([&] { automation.Get(Variant(5), "Name"); }), LinkError::BadRef);
  EXPECT_EQ(ErrorOf([&] { automation.GetActiveObject("TurboCAD.Application"); }),
            LinkError::Unreachable);

  // The program goes away: the call fails, and the next lookup finds nothing.
  servedAcad.reset();
  // A call on a reference whose server is gone reports Closed, not Unreachable.
  EXPECT_EQ(ErrorOf([&] { automation.Get(a, "Caption"); }), LinkError::Closed);
  EXPECT_EQ(ErrorOf([&] { automation.GetActiveObject("AutoCAD.Application"); }),
            LinkError::Unreachable);
  // The command sent before the drop reached the program exactly once.
  EXPECT_EQ(acad->application->document->commands, std::vector<QString>{"(princ)\n"});
}

TEST_F(SocketAutomationTest, BusyIsRetriedUntilTheProgramAnswersOrTheLimitPasses) {
  auto program = std::make_shared<FakeProgram>();
  // The fake answers busy three times, then "Patient" returns "ready". This falls within the retry
  // limit.
  program->application->busyLeft = 3;
  auto served = Serve(SocketKind::Ole, "AutoCAD.Application", program);
  SocketAutomation automation(Quick());
  const Variant app = automation.GetActiveObject("AutoCAD.Application");
  EXPECT_EQ(automation.Get(app, "Patient"), Variant("ready"));

  QElapsedTimer clock;
  clock.start();
  // "Busy" never stops being busy, so the call retries until busyLimitMs passes and then reports
  // Busy.
  EXPECT_EQ(ErrorOf([&] { automation.Get(app, "Busy"); }), LinkError::Busy);
  // The check uses 1400 rather than 1500 to leave a margin for timer granularity.
  EXPECT_GE(clock.elapsed(), 1400);
}

TEST_F(SocketAutomationTest, CreationNeedsARegisteredProgramThatAnswers) {
  SocketAutomation automation(Quick());
  EXPECT_EQ(ErrorOf([&] { automation.CreateObject("TurboCAD.Application"); }),
            LinkError::Unreachable);
  // Registered but never serving its socket.
  WriteRegistryString(RegistryRoot::CurrentUser, kProgramsKey, "TurboCAD.Application",
                      "/bin/sleep 1");
  // The registered command line is split into program and arguments.
  EXPECT_EQ(RegisteredProgram("TurboCAD.Application"), (QStringList{"/bin/sleep", "1"}));
  // /bin/sleep starts but never serves the socket, so creation gives up after createWaitMs.
  EXPECT_EQ(ErrorOf([&] { automation.CreateObject("TurboCAD.Application"); }),
            LinkError::Unreachable);
  // A program that already runs is taken as created.
  auto served = Serve(SocketKind::Ole, "TurboCAD.Application", std::make_shared<FakeProgram>());
  EXPECT_EQ(automation.Get(automation.CreateObject("TurboCAD.Application"), "Caption"),
            Variant("Fake CAD"));
}

TEST_F(SocketAutomationTest, DdeClientExecutesInItsTopic) {
  auto program = std::make_shared<FakeProgram>();
  auto served = Serve(SocketKind::Dde, "AutoCAD.R15.DDE", program);
  SocketDdeClient dde;
  // Only the R15 service is served, so connecting under another service name fails.
  EXPECT_FALSE(dde.Connect("AutoCAD.R14.DDE", "SYSTEM"));
  ASSERT_TRUE(dde.Connect("AutoCAD.R15.DDE", "SYSTEM"));
  EXPECT_TRUE(dde.Execute("[(load \"x.lsp\")]", true));
  EXPECT_TRUE(dde.Execute("[_ZOOM]", false));
  dde.Disconnect();
  EXPECT_FALSE(dde.IsConnected());
  // After Disconnect, Execute fails and nothing reaches the program. The record below therefore
  // holds just the two earlier texts, each prefixed with its topic.
  EXPECT_FALSE(dde.Execute("[_ZOOM]", false));
  served.reset();
  EXPECT_EQ(program->executed,
            (std::vector<QString>{"SYSTEM:[(load \"x.lsp\")]", "SYSTEM:[_ZOOM]"}));
}

TEST(InProcessAutomation, ActiveCreatedAndMissingPrograms) {
  InProcessAutomation automation(300);
  auto program = std::make_shared<FakeProgram>();
  automation.SetActive("AutoCAD.Application", program);
  const Variant app = automation.GetActiveObject("autocad.application");
  automation.Set(app, "Caption", "X");
  EXPECT_EQ(automation.Get(app, "caption"), Variant("X"));
  const Variant doc = automation.Get(app, "ActiveDocument");
  EXPECT_EQ(automation.Get(doc, "Name"), Variant("plan.dwg"));

  int created = 0;
  automation.SetCreator("ICAD.Application", [&] {
    ++created;
    return std::make_shared<FakeProgram>();
  });
  automation.SetCreator("Gcad.Application", []() -> std::shared_ptr<ServedProgram> {
    throw std::runtime_error("crashed");
  });
  // A creator alone makes no active object, so the lookup before any CreateObject finds nothing.
  EXPECT_EQ(ErrorOf([&] { automation.GetActiveObject("ICAD.Application"); }),
            LinkError::Unreachable);
  automation.CreateObject("ICAD.Application");
  automation.GetActiveObject("ICAD.Application");
  automation.CreateObject("ICAD.Application");
  // The creator ran once. Later CreateObject and GetActiveObject calls reuse the program it made.
  EXPECT_EQ(created, 1);
  // A creator that throws yields Failed. A ProgID with neither an active program nor a creator
  // yields Unreachable.
  EXPECT_EQ(ErrorOf([&] { automation.CreateObject("Gcad.Application"); }), LinkError::Failed);
  EXPECT_EQ(ErrorOf([&] { automation.CreateObject("ZWCAD.Application"); }),
            LinkError::Unreachable);
  // Lookups are recorded with the ProgID lowercased, prefixed by the kind of lookup.
  EXPECT_EQ(automation.Lookups().front(), "active:autocad.application");
}

}  // namespace
}  // namespace velmora::cadlink
