/*
 * Runs CheckForUpdates end to end against local servers. A python3 http.server child serves a
 * scratch folder with update files under download/upd/, ScriptedDialogs records every message
 * shown and gives a fixed answer, and the callback for opening a web address records each address
 * and reports success. The tests cover the verdict for each kind of version line, which second
 * lines may be opened, the fallback to the English file, the connection error for missing files,
 * oversized answers, refused and silent servers, and the file names and server setting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"
#include "update/UpdateCheck.h"
#include "update/UpdateVerdict.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The one text every failed download is expected to show, whatever the cause.
constexpr const char* kNoConnection = "Nie mogę połączyć się z serwerem";

// A port on 127.0.0.1 that nothing listens on.
quint16 FreePort() {
  // Port 0 lets the system pick a free port; the probe is destroyed on return, so nothing listens
  // there afterwards.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Python's http.server on 127.0.0.1 serving a scratch folder, for one test.
class UpdateServer {
 public:
  // Tests that need the HTTP server skip when no python3 is on the search path.
  static bool Available() { return !QStandardPaths::findExecutable("python3").isEmpty(); }
  UpdateServer() : root_(test::MakeScratchFolder("www")), port_(FreePort()) {
    server_.setProgram("python3");
    server_.setArguments({"-m", "http.server", QString::number(port_), "--bind", "127.0.0.1",
                          "--directory", QString::fromStdString(root_.string())});
    server_.start();
    // Polls up to 100 times, each a connect wait of up to 100 ms plus a 50 ms pause, so at most
    // about 15 s before reporting failure.
    for (int i = 0; i < 100; ++i) {  // until it accepts connections
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, port_);
      if (probe.waitForConnected(100)) return;
      QThread::msleep(50);
    }
    // ADD_FAILURE does not end the test, so the constructor returns and the test goes on against a
    // server that does not answer.
    ADD_FAILURE() << "http.server did not start";
  }
  ~UpdateServer() {
    // Killing the child and waiting for it keeps the server from outliving its test.
    server_.kill();
    server_.waitForFinished();
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  void Publish(const std::string& name, const std::string& text) {
    // Update files go under download/upd/ in the served folder, where the check is expected to ask
    // for them.
    test::WriteFile(root_ / "download" / "upd" / name, text);
  }
  void Withdraw(const std::string& name) { fs::remove(root_ / "download" / "upd" / name); }

 private:
  fs::path root_;
  quint16 port_;
  QProcess server_;
};

class UpdateCheck : public ::testing::Test {
 protected:
  // One QCoreApplication for the whole suite, held in statics so it lives until the process ends;
  // the guard skips it when an application already exists.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "update_tests";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
  }

  // Runs the command against `address`; the addresses it opened.
  std::vector<std::string> Check(const std::string& address, ScriptedDialogs& dialogs,
                                 std::chrono::milliseconds timeout = 10s) {
    std::vector<std::string> opened;
    // The second field picks the language file, velmora1.Polski.upd first; the timeout comes from
    // the caller so the silent-server test can shorten it.
    UpdateCheckSetup setup{address, "Polski", {}};
    setup.limits.timeout = timeout;
    // The callback records each address the check asks to open and reports success.
    CheckForUpdates(dialogs, setup, [&](const std::string& a) {
      opened.push_back(a);
      return true;
    });
    return opened;
  }
};

TEST_F(UpdateCheck, VersionsAgainstTheRunningOne) {
  if (!UpdateServer::Available()) GTEST_SKIP() << "python3 is needed for the HTTP server";
  UpdateServer server;
  struct Case {
    const char* file;
    bool asks;
    const char* text;
  };
  const std::string more = "\n\nCzy chcesz dowiedzieć się więcej?";
  // Each case is the file's text, whether the user is asked, and the message. Against the running
  // 1.38, "1.3.8" equals it, while "1.3.10" and a first line with no version both give the
  // newer-than-published text; "1.3.9" and "1,4" are free updates and "2.0" a paid one. In the
  // fourth case "#13" in the third line becomes a line break, CRLF ends are accepted, and lines
  // after the third are not shown.
  const std::vector<Case> cases{
      {"1.3.8\nhttps://example.org/\nOpis\n", false,
       "Masz zainstalowaną najnowszą wersję programu."},
      {"1.3.10\nhttps://example.org/\n", false,
       "Używasz najnowszej, jeszcze niepublikowanej wersji!"},  // 1.31 < 1.38
      {"bez numeru\n", false, "Używasz najnowszej, jeszcze niepublikowanej wersji!"},
      {"1.3.9\r\nhttps://example.org/\r\nPoprawki#13Nowe układy\r\nignored\r\n", true,
       "Jest dostępna bezpłatna aktualizacja programu do wersji 1.3.9\n\nPoprawki\nNowe układy"},
      {"2.0\nhttps://example.org/\n\n", true,
       "Jest dostępna płatna aktualizacja programu do wersji 2.0"},
      {"1,4\n", true, "Jest dostępna bezpłatna aktualizacja programu do wersji 1,4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    server.Publish("velmora1.Polski.upd", c.file);
    // Answering No must open nothing; when the message is a question, the fixed question text
    // follows the verdict.
    ScriptedDialogs dialogs(DialogAnswer::No);
    EXPECT_TRUE(Check(server.Address(), dialogs).empty());  // No opens nothing
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].isQuestion, c.asks);
    EXPECT_EQ(dialogs.Shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.Shown()[0].text, c.asks ? c.text + more : std::string(c.text));
  }
}

TEST_F(UpdateCheck, OnlyWebAddressesAreOpened) {
  if (!UpdateServer::Available()) GTEST_SKIP() << "python3 is needed for the HTTP server";
  UpdateServer server;
  struct Case {
    const char* line2;
    bool opened;
  };
  // Only web addresses with a host and no blanks are expected to open, whatever the case of the
  // scheme; file paths, commands, a bare scheme, an empty line and script addresses are refused.
  for (const Case& c : {Case{"https://example.org/velmora?v=1.4", true},
                        Case{"HTTP://example.org/", true}, Case{"file:///etc/passwd", false},
                        Case{"xterm -e rm -rf ~", false}, Case{"https://", false},
                        Case{"https://a b", false}, Case{"", false},
                        Case{"javascript:alert(1)", false}}) {
    SCOPED_TRACE(c.line2);
    // Version 2.0 makes sure an update is offered, so the Yes answer would open the second line if
    // it were accepted.
    server.Publish("velmora1.Polski.upd", std::string("2.0\n") + c.line2 + "\n");
    ScriptedDialogs dialogs(DialogAnswer::Yes);
    const auto opened = Check(server.Address(), dialogs);
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    if (c.opened && !opened.empty()) {
      // The address opened is exactly the second line, its letter case kept.
      EXPECT_EQ(opened[0], c.line2);
    }
  }
}

TEST_F(UpdateCheck, EnglishFileWhenTheLanguageFileIsMissingThenTheConnectionError) {
  if (!UpdateServer::Available()) GTEST_SKIP() << "python3 is needed for the HTTP server";
  UpdateServer server;
  // Only the English file exists, so the Polish lookup falls back to it.
  server.Publish("velmora1.English.upd", "1.3.8\n");
  ScriptedDialogs dialogs;
  Check(server.Address(), dialogs);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text, "Masz zainstalowaną najnowszą wersję programu.");

  // With neither file present the check shows the connection error with an error icon.
  server.Withdraw("velmora1.English.upd");
  dialogs.Clear();
  Check(server.Address(), dialogs);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].icon, MessageIcon::Error);
  EXPECT_EQ(dialogs.Shown()[0].text, kNoConnection);

  // An answer larger than an update file can be is refused.
  server.Publish("velmora1.Polski.upd", "2.0\n" + std::string(100'000, 'x'));
  dialogs.Clear();
  Check(server.Address(), dialogs);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text, kNoConnection);

  // Every download went through a temporary file that is gone again.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_NE(entry.path().filename().string().rfind("velmora-download.", 0), 0u) << entry.path();
}

TEST_F(UpdateCheck, NoServerOrASilentOneGivesTheConnectionError) {
  ScriptedDialogs refused;
  // Nothing listens on a fresh free port, so the connection is refused at once.
  Check("http://127.0.0.1:" + std::to_string(FreePort()), refused);
  ASSERT_EQ(refused.Shown().size(), 1u);
  EXPECT_EQ(refused.Shown()[0].text, kNoConnection);

  // A server that takes the connection and never answers.
  QTcpServer silent;
  // The server accepts the connection, but nothing ever reads or answers, so only the timeout ends
  // the wait.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  ScriptedDialogs timedOut;
  const auto start = std::chrono::steady_clock::now();
  Check("http://127.0.0.1:" + std::to_string(silent.serverPort()), timedOut, 500ms);
  // It waited for the answer rather than failing at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  ASSERT_EQ(timedOut.Shown().size(), 1u);
  EXPECT_EQ(timedOut.Shown()[0].text, kNoConnection);
}

TEST(UpdateFiles, NamesAndServerSetting) {
  // The language's own file comes first and the English one second.
  EXPECT_EQ(UpdateFileNames("Polski"),
            (std::vector<std::string>{"velmora1.Polski.upd", "velmora1.English.upd"}));
  EXPECT_EQ(UpdateServerAddress(), kDefaultUpdateServer);
  // A server address written to the settings replaces the default, and reading it back is expected
  // to add a trailing "/".
  ASSERT_TRUE(WriteSettingString(kUpdateSettingsSection, kUpdateServerKey,
                                 "http://mirror.example/velmora").ok);
  EXPECT_EQ(UpdateServerAddress(), "http://mirror.example/velmora/");
  // The running version that the verdicts in VersionsAgainstTheRunningOne are measured against.
  EXPECT_DOUBLE_EQ(static_cast<double>(RunningVersionNumber()), 1.38);
}

}  // namespace
}  // namespace velmora
