// Batches of automation calls: each call's own result, in order, whether the
// calls travel as one batch, one at a time to a peer without batches, or in
// process; busy calls sent again without repeating what was done; a connection
// that drops in the middle; the batch on the wire.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include "LinkTestSupport.h"
#include "cadlink/InProcessAutomation.h"
#include "cadlink/ServerThread.h"
#include "cadlink/SocketAutomation.h"

namespace velmora::cadlink {
namespace {

using test::FakeApplication;
using test::FakeProgram;

const QString kProgId = QStringLiteral("AutoCAD.Application");

// "Drop" stops the server in the middle of whatever it is serving.
class DroppingApplication : public FakeApplication {
 public:
  LinkResult Call(const QString& name, const VariantList& args) override {
    if (SameName(name, "Drop") && server) {
      server->Stop();
      return LinkResult::Value();
    }
    return FakeApplication::Call(name, args);
  }
  LinkServer* server = nullptr;
};

class AutomationBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseFreshRuntimeFolder();
    ASSERT_EQ(EnsureSocketFolder(), "");
  }
  std::unique_ptr<ServerThread> Serve(bool offerBatches) {
    auto server = std::make_unique<ServerThread>(program_, SocketPath(SocketKind::Ole, kProgId), kProgId);
    EXPECT_EQ(server->State(), LinkServer::StartState::Listening) << server->Error().toStdString();
    server->Run([offerBatches](LinkServer& s) { s.OfferBatches(offerBatches); });
    return server;
  }
  static SocketAutomationOptions Options(bool useBatches) {
    SocketAutomationOptions options;
    options.busyLimitMs = 1500;
    options.useBatches = useBatches;
    return options;
  }

  std::shared_ptr<FakeProgram> program_ = std::make_shared<FakeProgram>();
};

const VariantList kValues{"Zażółć \"x\"\n\t\\ \x01", 7500100.123456789, -0.1, 1e300, 5e-324, qint64{1} << 60,
                          true, Variant(), PointVariant(5600150.3, 7500125.5, 0)};

struct Expected {
  LinkError error;
  Variant value;  // an ObjectRef: any object
};

TEST_F(AutomationBatchTest, EachCallHasItsOwnResultOnEveryRoute) {
  const auto calls = [](const Variant& app) {
    return std::vector<std::pair<BatchCall, Expected>>{
        {BatchCall::Get(app, "Caption"), {LinkError::None, "Fake CAD"}},
        {BatchCall::Call(app, "Fail"), {LinkError::Failed, {}}},
        {BatchCall::Get(app, "Item", {4}), {LinkError::None, 40}},  // an error before hides nothing
        {BatchCall::Get(app, "Nothing"), {LinkError::NoMember, {}}},
        {BatchCall::Get(app, "ActiveDocument"), {LinkError::None, ObjectRef{}}},
        {BatchCall::GetOn(4, "Name"), {LinkError::None, "plan.dwg"}},   // on an earlier result
        {BatchCall::GetOn(3, "Name"), {LinkError::Skipped, {}}},        // that result failed
        {BatchCall::Call(app, "Echo", {1}).After(1), {LinkError::Skipped, {}}},
        {BatchCall::Call(app, "Echo", {2}).After(0), {LinkError::None, VariantList{2}}},
        {BatchCall::GetOn(0, "Name"), {LinkError::BadRef, {}}},         // a text is no object
        {BatchCall::GetOn(7, "Name"), {LinkError::Skipped, {}}},        // skipped in turn
        {BatchCall::Set(app, "Caption", "Nowy"), {LinkError::None, {}}},
        {BatchCall::Get(app, "Caption"), {LinkError::None, "Nowy"}},    // in order
        {BatchCall::Call(app, "Throw"), {LinkError::Failed, {}}},
        {BatchCall::CallOn(4, "SendCommand", {"(a)"}), {LinkError::None, {}}},
        {BatchCall::CallOn(4, "SendCommand", {}), {LinkError::BadArgs, {}}},
        // Values keep every character and digit both ways.
        {BatchCall::Call(app, "Echo", kValues), {LinkError::None, kValues}},
    };
  };
  enum class Route { Batches, PeerWithoutBatches, ClientWithoutBatches, InProcess };
  for (const Route route : {Route::Batches, Route::PeerWithoutBatches, Route::ClientWithoutBatches, Route::InProcess}) {
    SCOPED_TRACE(static_cast<int>(route));
    program_ = std::make_shared<FakeProgram>();
    std::unique_ptr<ServerThread> server;
    std::unique_ptr<Automation> automation;
    if (route == Route::InProcess) {
      auto inProcess = std::make_unique<InProcessAutomation>();
      inProcess->SetActive(kProgId, program_);
      automation = std::move(inProcess);
    } else {
      server = Serve(route != Route::PeerWithoutBatches);
      automation = std::make_unique<SocketAutomation>(Options(route != Route::ClientWithoutBatches));
    }
    const auto table = calls(automation->GetActiveObject(kProgId));
    std::vector<BatchCall> batch;
    for (const auto& [call, expected] : table) batch.push_back(call);
    const BatchResults results = automation->Batch(batch);
    ASSERT_EQ(results.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const Expected& expected = table[i].second;
      EXPECT_EQ(results[i].error, expected.error) << i << " " << results[i].message.toStdString();
      if (expected.value.IsObject()) {
        EXPECT_TRUE(results[i].value.IsObject()) << i;
      } else if (expected.error == LinkError::None) {
        EXPECT_EQ(results[i].value, expected.value) << i;
      }
    }
    EXPECT_EQ(program_->application->document->commands, std::vector<QString>{"(a)"});
    EXPECT_EQ(program_->application->caption, "Nowy");
    // A reference from a batch works in single calls.
    EXPECT_EQ(automation->Get(results[4].value, "Name"), Variant("plan.dwg"));
  }
}

TEST_F(AutomationBatchTest, BusyCallsAreSentAgainWithWhatDependsOnThemAndNothingElse) {
  program_->application->busyLeft = 2;
  auto server = Serve(true);
  SocketAutomation automation(Options(true));
  const Variant app = automation.GetActiveObject(kProgId);
  const BatchResults results = automation.Batch({
      BatchCall::Get(app, "ActiveDocument"),
      BatchCall::CallOn(0, "SendCommand", {"(once)"}),
      BatchCall::Get(app, "Patient"),
      BatchCall::Call(app, "Echo", {3}).After(2),
      BatchCall::GetOn(0, "Name").After(3),
      BatchCall::Call(app, "Fail").After(2),
  });
  ASSERT_EQ(results.size(), 6u);
  EXPECT_EQ(results[2].value, Variant("ready"));
  EXPECT_EQ(results[3].value, Variant(VariantList{3}));
  EXPECT_EQ(results[4].value, Variant("plan.dwg"));
  EXPECT_EQ(results[5].error, LinkError::Failed);
  EXPECT_EQ(program_->application->document->commands.size(), 1u);  // done once, not again

  // Busy past the limit: busy, and what depends on it skipped.
  const BatchResults busy = automation.Batch({BatchCall::Get(app, "Busy"), BatchCall::Get(app, "Caption").After(0)});
  EXPECT_EQ(busy[0].error, LinkError::Busy);
  EXPECT_EQ(busy[1].error, LinkError::Skipped);
}

TEST_F(AutomationBatchTest, AConnectionThatDropsInTheMiddleFailsEveryCallOfTheBatch) {
  auto application = std::make_shared<DroppingApplication>();
  program_->application = application;
  auto server = Serve(true);
  server->Run([&](LinkServer& s) { application->server = &s; });
  SocketAutomationOptions options = Options(true);
  options.timeouts.replyMs = 20000;  // the drop is seen at once, not by the time-out
  SocketAutomation automation(options);
  const Variant app = automation.GetActiveObject(kProgId);
  const BatchResults results = automation.Batch(
      {BatchCall::Get(app, "Caption"), BatchCall::Call(app, "Drop"), BatchCall::Get(app, "Caption")});
  ASSERT_EQ(results.size(), 3u);
  for (const LinkResult& result : results) EXPECT_EQ(result.error, LinkError::Closed);
  EXPECT_EQ(automation.OpenConnections(), 0);
  EXPECT_EQ(automation.Batch({BatchCall::Get(app, "Caption")})[0].error, LinkError::BadRef);
}

// Calls that share an argument list (the pivot an entity is moved to, turned
// and scaled about) or a name each get the whole list or name, among those of
// other calls, in other places of the arguments and inside other lists.
TEST_F(AutomationBatchTest, ArgumentListsSharedByCallsReachEveryOneOfThem) {
  auto server = Serve(true);
  SocketAutomation automation(Options(true));
  const Variant app = automation.GetActiveObject(kProgId);
  const Variant base = PointVariant(7424001, 5548000.5, 0);
  const Variant pivot = PointVariant(5600150.123456789, 7500125.987654321, 1e-300);
  const Variant other = PointVariant(5600150.123456789, 7500125.987654321, 1e-300);  // equal, not shared
  const Variant none = VariantList{};
  const Variant both = VariantList{pivot, base};
  const std::vector<VariantList> sent = {
      {base, pivot}, {pivot, 0.25}, {pivot, 1.0000001}, {other, base, pivot},  {none, none, pivot},
      {both, pivot}, {"x", both, both},  {base, base, base}, {kValues, pivot}, {app, pivot, app}};
  // Names that share their characters: the shorter one is another name.
  static const char16_t kEchoes[] = u"EchoEcho";
  const QString echo = QString::fromRawData(reinterpret_cast<const QChar*>(kEchoes), 4);
  const QString shorter = QString::fromRawData(reinterpret_cast<const QChar*>(kEchoes), 2);
  std::vector<BatchCall> calls;
  for (const VariantList& args : sent) {
    calls.push_back(BatchCall::Call(app, echo, args));
    calls.push_back(BatchCall::Call(app, shorter, args));
  }
  const BatchResults results = automation.Batch(calls);
  ASSERT_EQ(results.size(), 2 * sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(results[2 * i + 1].error, LinkError::NoMember) << i;
    if (i + 1 < sent.size()) {
      EXPECT_EQ(results[2 * i].value, Variant(sent[i])) << i;
    }
  }
  EXPECT_EQ(results[2 * sent.size() - 2].value.ToList().value(1), pivot);
}

// The wire form: hello offers "batch"; one request, one reply with a result
// per call; results named by later calls; a peer without batches refuses the op.
TEST_F(AutomationBatchTest, OnTheWire) {
  auto exchange = [](const QByteArray& lines, int replies) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(SocketKind::Ole, kProgId));
    EXPECT_TRUE(socket.waitForConnected(2000));
    socket.write(lines);
    socket.flush();
    QByteArray got;
    while (got.count('\n') < replies && socket.waitForReadyRead(2000)) got += socket.readAll();
    QList<QJsonObject> objects;
    for (const QByteArray& line : got.split('\n'))
      if (!line.isEmpty()) objects << QJsonDocument::fromJson(line).object();
    return objects;
  };
  const QByteArray hello = R"({"id":1,"op":"hello","protocol":1,"client":"t"})"
                           "\n";
  const QByteArray batch =
      R"({"id":2,"op":"batch","calls":[{"op":"get","obj":"app","name":"ActiveDocument"},)"
      R"({"op":"get","obj":{"result":0},"name":"Name"},{"op":"call","obj":"app","name":"Fail","args":[]},)"
      R"({"op":"call","obj":"app","name":"Echo","args":[5],"after":2},{"op":"execute","topic":"t","text":"x"},)"
      R"({"op":"get","obj":{"result":9},"name":"Name"}]})"
      "\n";
  {
    auto server = Serve(true);
    const auto replies = exchange(hello + batch, 2);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[0].value("value").toObject().value("features").toArray(), QJsonArray{"batch"});
    EXPECT_EQ(replies[1].value("id").toInt(), 2);
    EXPECT_TRUE(replies[1].value("ok").toBool());
    const QJsonArray results = replies[1].value("value").toArray();
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(results[0].toObject().value("value").toObject().value("ref").toString(), "o1");
    EXPECT_EQ(results[1].toObject().value("value").toString(), "plan.dwg");
    const auto code = [&](int i) { return results[i].toObject().value("error").toObject().value("code").toString(); };
    EXPECT_EQ(code(2), "failed");
    EXPECT_EQ(code(3), "skipped");
    EXPECT_EQ(code(4), "protocol");  // execute, hello and batch do not go into a batch
    EXPECT_EQ(code(5), "protocol");  // only an earlier call's result
  }
  {
    auto server = Serve(false);
    const auto replies = exchange(hello + batch, 2);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_TRUE(replies[0].value("value").toObject().value("features").toArray().isEmpty());
    EXPECT_FALSE(replies[1].value("ok").toBool());
    EXPECT_EQ(replies[1].value("error").toObject().value("code").toString(), "protocol");
  }
}

}  // namespace
}  // namespace velmora::cadlink
