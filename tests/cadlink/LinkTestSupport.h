#pragma once
// Shared set-up of the CAD link tests: a Qt application object, a socket
// folder of the test's own, and a small served program to talk to.
#include <QString>
#include <string>
#include <memory>
#include <ostream>
#include <vector>

#include "cadlink/DdeClient.h"
#include "cadlink/Desktop.h"
#include "cadlink/LinkDialogs.h"
#include "cadlink/ServedObject.h"

namespace velmora::cadlink {
// Readable values in test failures.
void PrintTo(const Variant& value, std::ostream* out);
}  // namespace velmora::cadlink

namespace velmora::cadlink::test {

// Creates the application object once and points XDG_RUNTIME_DIR at a fresh
// scratch folder; returns that folder.
QString UseFreshRuntimeFolder();

// The link's support files (VBA projects, loaders, programs) as if installed:
// the program's file is moved into a scratch folder whose "Kadrix" subfolder
// holds `names`, until the object goes.
class InstalledKadrixFiles {
 public:
  explicit InstalledKadrixFiles(const std::vector<std::string>& names);
  ~InstalledKadrixFiles();
  InstalledKadrixFiles(const InstalledKadrixFiles&) = delete;
  InstalledKadrixFiles& operator=(const InstalledKadrixFiles&) = delete;
  // The full path of an installed file.
  QString Path(const std::string& name) const;

 private:
  std::string folder_;
};

// A drawing with a name, a Utility and a ModelSpace, and a command line that
// records what it was sent.
class FakeDocument : public ServedObject {
 public:
  LinkResult Get(const QString& name, const VariantList& args) override;
  LinkResult Call(const QString& name, const VariantList& args) override;
  QString name = QStringLiteral("plan.dwg");
  std::shared_ptr<ServedObject> part = std::make_shared<ServedObject>();
  std::vector<QString> commands;
};

// The application object: a settable Caption, ActiveDocument, an indexed
// Item(i), Echo(args...), and members that fail in each way of the protocol.
class FakeApplication : public ServedObject {
 public:
  LinkResult Get(const QString& name, const VariantList& args) override;
  LinkResult Set(const QString& name, const Variant& value, const VariantList& args) override;
  LinkResult Call(const QString& name, const VariantList& args) override;
  QString caption = QStringLiteral("Fake CAD");
  int busyLeft = 0;  // "Patient" answers busy this many times first
  QString productName = QStringLiteral("AutoCAD");  // "Name"
  qint64 hwnd = 0;                                  // "Hwnd"; 0: no such property
  bool hasDesignFile = true;                        // "HasActiveDesignFile"
  std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
};

// Serves the application on an automation socket and records DDE texts; the
// topic "Later" replies after a while, the topic "Never" never replies.
class FakeProgram : public ServedProgram {
 public:
  std::shared_ptr<ServedObject> Application() override { return application; }
  void Execute(const QString& topic, const QString& text, bool wait, ExecuteReply reply) override;
  std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
  std::vector<QString> executed;
};

// A DDE client whose servers are a list of services; records every connect
// ("service|topic") and execute.
class FakeDdeClient : public DdeClient {
 public:
  struct Book {
    std::vector<QString> services;
    std::vector<QString> connects;
    std::vector<QString> executed;
  };
  explicit FakeDdeClient(std::shared_ptr<Book> book) : book_(std::move(book)) {}
  bool Connect(const QString& service, const QString& topic) override;
  void Disconnect() override { connected_ = false; }
  bool IsConnected() const override { return connected_; }
  bool Execute(const QString& text, bool wait) override;

 private:
  std::shared_ptr<Book> book_;
  bool connected_ = false;
};

// A desktop of listed windows; records activations and typed texts.
class FakeDesktop : public Desktop {
 public:
  QString Unavailable() const override { return {}; }
  std::vector<DesktopWindow> TopLevelWindows() override { return windows; }
  bool Activate(WindowId window) override;
  bool TypeText(WindowId window, const QString& text) override;
  std::vector<DesktopWindow> windows;
  std::vector<WindowId> activated;
  std::vector<QString> typed;
};

// Link dialogs answered from a script; detection runs its ticks at once.
class ScriptedLinkDialogs : public LinkDialogs {
 public:
  int SelectPlatform(const std::vector<int>& codes) override;
  RunErrorChoice ShowRunError(const QString& text) override;
  void ShowSettings(bool allPlatforms) override { settingsShown.push_back(allPlatforms); }
  bool RunDetection(const std::function<DetectionTick()>& tick) override;

  int platformChoice = 0;       // what the selection dialog answers
  int interruptAfterTicks = -1;  // the user presses the button after this many ticks
  RunErrorChoice runErrorChoice = RunErrorChoice::Quit;
  std::vector<std::vector<int>> selectionsOffered;
  std::vector<QString> runErrors;
  std::vector<bool> settingsShown;
  std::vector<DetectionTick> ticks;
};

}  // namespace velmora::cadlink::test
