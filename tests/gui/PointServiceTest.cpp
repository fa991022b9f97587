// The point service against the running window: the calculator's result for
// the same point, asked from another process by velmora-cli; other
// identifiers get no answer; only the user can reach the socket; while a run
// holds the window's thread the service answers with the run's preparation.
#include <unistd.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <atomic>

#include "GuiFixture.h"
#include "app/PointService.h"
#include "app/TDalveroFrm.h"
#include "app/WorkspaceLink.h"
#include "common/PointServiceProtocol.h"

namespace velmora::test {
namespace {

// Each test starts the window on a copy of the shipped catalogue and opens the point service under
// its own name. The name joins this process's id with a counter that SetUp raises each time, so
// two test processes, or two tests in one process, do not share a socket.
class PointServiceTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Start(CopyOfShippedCatalogue());
    static std::atomic<int> counter{0};
    // For example, process 4321 gets "velmora-points-test-4321-1" in its first test and
    // "velmora-points-test-4321-2" in its second.
    name_ = QString("velmora-points-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // ASSERT stops the test here if the service cannot listen, because every test below talks to
    // it.
    ASSERT_TRUE(program->StartPointService(name_));
  }

  // Chooses both systems, then types on the calculator page the same source point that the tests
  // later send to the service, and calculates; the window's result for that pair of systems is
  // what the service is compared with.
  void PrepareOnTheCalculator(const std::string& source, const std::string& target) {
    Choose("ComboBoxProj1", source);
    Choose("ComboBoxProj2", target);
    ShowPage(kPageCalculator);
    Type("ValEditXp", "5762899.772");
    Type("ValEditYp", "7500000");
    Click("BtnCalculate");
  }

  // Runs velmora-cli point-service while this process keeps serving.
  struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
  };
  CliRun AskFromAnotherProcess(const QString& x, const QString& y) {
    QProcess cli;
    cli.start(VELMORA_CLI_EXECUTABLE, {"point-service", "--server", name_, x, y});
    EXPECT_TRUE(cli.waitForStarted());
    // qWaitFor keeps handling this thread's events while it polls, so the service living in this
    // process can accept and answer the CLI's request; it gives up after 20 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cli.state() == QProcess::NotRunning; }, 20000));
    return {cli.exitCode(), cli.readAllStandardOutput().toStdString(),
            cli.readAllStandardError().toStdString()};
  }

  // The same while this thread waits without handling any event, as a
  // drawing run waits for the CAD program.
  CliRun AskWhileTheWindowWaits(const QString& x, const QString& y) {
    QProcess cli;
    cli.start(VELMORA_CLI_EXECUTABLE, {"point-service", "--server", name_, x, y});
    // waitForFinished blocks this thread without handling its events, so whatever the CLI receives
    // did not pass through this thread's event loop.
    EXPECT_TRUE(cli.waitForFinished(20000));
    return {cli.exitCode(), cli.readAllStandardOutput().toStdString(),
            cli.readAllStandardError().toStdString()};
  }

  // Set in SetUp; given to the CLI as --server and to QLocalSocket::connectToServer.
  QString name_;
};

TEST_F(PointServiceTest, AnotherProcessGetsTheCalculatorsResultForTheSamePoint) {
  PrepareOnTheCalculator("2000/7", "1992");
  // The expected text is X and Y as the calculator shows them, joined by one space; the CLI prints
  // the same text followed by a newline.
  const std::string shown = Find<QLineEdit>("EditXw")->text().toStdString() + " " +
                            Find<QLineEdit>("EditYw")->text().toStdString();
  ASSERT_EQ(shown, "461197.242 637253.161");
  // Read before the request and compared after it, to show that answering used the existing
  // preparation.
  const int preparations = program->Link().PreparationCount();
  const CliRun run = AskFromAnotherProcess("5762899.772", "7500000");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, shown + "\n");
  EXPECT_EQ(program->Link().PreparationCount(), preparations);  // it never prepares

  // After a new preparation for a target in degrees, the same point comes back as degrees with
  // eight decimals.
  PrepareOnTheCalculator("2000/7", "WGS 84");
  const CliRun degrees = AskFromAnotherProcess("5762899.772", "7500000");
  EXPECT_EQ(degrees.out, "52.00000000 21.00000000\n");
}

TEST_F(PointServiceTest, WhileARunWaitsTheServiceAnswersWithTheRunsPreparation) {
  PrepareOnTheCalculator("2000/7", "1992");
  Workspace& workspace = program->Link().GetWorkspace();
  {
    // What "Start !" on the CAD page holds for its run.
    const auto hold = workspace.Served().HoldForRun(workspace.Session().Freeze());
    ASSERT_NE(hold, nullptr);
    PrepareOnTheCalculator("2000/7", "WGS 84");  // the window prepares again meanwhile
    const CliRun run = AskWhileTheWindowWaits("5762899.772", "7500000");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "461197.242 637253.161\n");
    // A northing of 1e30 is refused: the exit code is 1, nothing is printed, and the hold counts
    // one transformed point and one refused point.
    const CliRun refused = AskWhileTheWindowWaits("5762899.772", "1e30");
    EXPECT_EQ(refused.exitCode, 1);  // the failure flag, not 0,0
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(hold->Counts().transformed, 1);
    EXPECT_EQ(hold->Counts().refused, 1);
  }
  // Once the hold is gone, the service answers with the window's latest preparation, which is the
  // WGS 84 one in degrees.
  EXPECT_EQ(AskWhileTheWindowWaits("5762899.772", "7500000").out, "52.00000000 21.00000000\n");
}

TEST_F(PointServiceTest, BeforeAnyPreparationThePointIsRefused) {
  const CliRun run = AskFromAnotherProcess("5762899.772", "7500000");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  // Even when nothing is printed on stdout, stderr names the refused point as it was asked.
  EXPECT_NE(run.err.find("5762899.772 7500000"), std::string::npos) << run.err;
}

TEST_F(PointServiceTest, ARequestWithAnotherIdentifierGetsNoAnswer) {
  PrepareOnTheCalculator("2000/7", "1992");
  QLocalSocket socket;
  socket.connectToServer(name_);
  ASSERT_TRUE(socket.waitForConnected(2000));
  // The first request, with identifier 2 and requester 11, is written before the valid one, with
  // requester 22, on the same connection. Any answer to it would arrive first.
  const auto ignored = EncodePointRequest({2, 5762899.772, 7500000, 11});
  const auto answered = EncodePointRequest({kPointRequestIdentifier, 5762899.772, 7500000, 22});
  socket.write(reinterpret_cast<const char*>(ignored.data()), ignored.size());
  socket.write(reinterpret_cast<const char*>(answered.data()), answered.size());
  // A reply is 21 bytes, as the layout test checks. After the first reply the test waits 50 ms
  // more, so that a second reply, if one came, would be counted in the size check.
  ASSERT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() >= 21; }, 5000));
  QTest::qWait(50);
  const QByteArray bytes = socket.readAll();
  ASSERT_EQ(bytes.size(), 21);  // one answer: the identifier-2 request got none
  const PointReply reply = DecodePointReply(reinterpret_cast<const unsigned char*>(bytes.data()));
  // The requester field is echoed back, which shows which of the two requests was answered.
  EXPECT_EQ(reply.requester, 22u);
  EXPECT_TRUE(reply.ok);
  EXPECT_FALSE(reply.inDegrees);
  EXPECT_NEAR(reply.x, 461197.242, 0.0005);
  EXPECT_NEAR(reply.y, 637253.161, 0.0005);
}

TEST_F(PointServiceTest, OnlyTheUserCanReachTheSocket) {
  // FullServerName is the socket's path on the file system. It must belong to the current user and
  // have no group or other permission bits set.
  const QFileInfo socket(program->Service()->FullServerName());
  ASSERT_TRUE(socket.exists()) << socket.filePath().toStdString();
  EXPECT_EQ(socket.ownerId(), ::getuid());
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(socket.permissions() & others, QFileDevice::Permissions());
}

// A request is 24 bytes, with identifier 1 in byte 0 and the requester little-endian from byte 20.
// 1.5 is 0x3FF8000000000000, so byte 11 holding 0x3F puts x in bytes 4 to 11, lowest byte first. A
// reply is 21 bytes.
TEST(PointServiceProtocol, RequestAndReplyKeepTheirLayout) {
  const auto request = EncodePointRequest({1, 1.5, -2.25, 0x01020304});
  EXPECT_EQ(request.size(), 24u);
  EXPECT_EQ(request[0], 1);
  EXPECT_EQ(request[20], 0x04);  // little-endian requester at offset 20
  EXPECT_EQ(request[11], 0x3F);  // 1.5 = 0x3FF8000000000000, high byte last
  const PointRequest back = DecodePointRequest(request.data());
  EXPECT_EQ(back.x, 1.5);
  EXPECT_EQ(back.y, -2.25);
  const auto reply = EncodePointReply({3.0, 4.0, 7, true, true});
  EXPECT_EQ(reply.size(), 21u);
  const PointReply r = DecodePointReply(reply.data());
  EXPECT_TRUE(r.ok && r.inDegrees);
  EXPECT_EQ(r.requester, 7u);
  // ok is decoded on its own: false stays false even with inDegrees set.
  EXPECT_EQ(DecodePointReply(EncodePointReply({0, 0, 0, false, true}).data()).ok, false);
}

}  // namespace
}  // namespace velmora::test
