/*
 * Implements the test doubles for the CAD link tests: a Qt application object, scratch install
 * folders, served fake CAD objects, a DDE client, a desktop and scripted dialogs. The fake objects
 * match members by name with SameName and pass any other name to ServedObject. The application
 * hands out its document by reference, and NameOf accepts that reference back. Every fake records
 * what it was sent in public vectors that the tests inspect afterwards.
 */
#include "LinkTestSupport.h"

#include <QCoreApplication>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include "common/ProgramPaths.h"
#include "support/TestFolders.h"

namespace velmora::cadlink {
// QJsonDocument holds only arrays or objects, so the value is wrapped in a one-element array and
// scalars can be printed too.
void PrintTo(const Variant& value, std::ostream* out) {
  *out << QJsonDocument(QJsonArray{value.ToJson()}).toJson(QJsonDocument::Compact).constData();
}
}  // namespace velmora::cadlink

namespace velmora::cadlink::test {

QString UseFreshRuntimeFolder() {
  // QCoreApplication keeps references to argc and argv, so both are static locals that live as
  // long as the application object.
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "cadlink_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  const auto folder = velmora::test::MakeScratchFolder("run");
  // Each call points XDG_RUNTIME_DIR at a new scratch folder, so every test gets a runtime folder
  // of its own.
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
  return QString::fromStdString(folder.string());
}

// The program path is set to root/velmora, so the program's folder is root and the files sit in
// its Kadrix subfolder.
InstalledKadrixFiles::InstalledKadrixFiles(const std::vector<std::string>& names) {
  const auto root = velmora::test::MakeScratchFolder("install");
  folder_ = (root / "Kadrix").string();
  for (const std::string& name : names) velmora::test::WriteFile(root / "Kadrix" / name, "project\n");
  SetProgramFilePath((root / "velmora").string());
}

// Clears the program path again; copying is deleted, so this runs only once per set of files.
InstalledKadrixFiles::~InstalledKadrixFiles() { SetProgramFilePath({}); }

QString InstalledKadrixFiles::Path(const std::string& name) const {
  return QString::fromStdString(folder_ + "/" + name);
}

LinkResult FakeDocument::Get(const QString& member, const VariantList& args) {
  // Name and FullName both answer the same name.
  if (SameName(member, "Name") || SameName(member, "FullName")) return LinkResult::Value(name);
  if (SameName(member, "Utility") || SameName(member, "ModelSpace") ||
      SameName(member, "Entities") || SameName(member, "ActiveView"))
    return LinkResult::Value(Reference(part));
  return ServedObject::Get(member, args);
}

LinkResult FakeDocument::Call(const QString& member, const VariantList& args) {
  if (SameName(member, "SendCommand")) {
    // SendCommand takes exactly one argument; each accepted text is appended to commands.
    if (args.size() != 1) return LinkResult::Error(LinkError::BadArgs, "one text");
    commands.push_back(args[0].ToString());
    return LinkResult::Value();
  }
  return ServedObject::Call(member, args);
}

LinkResult FakeApplication::Get(const QString& member, const VariantList& args) {
  if (SameName(member, "Caption")) return LinkResult::Value(caption);
  if (SameName(member, "ActiveDocument") || SameName(member, "ActiveDesignFile") ||
      SameName(member, "ActiveDrawing"))
    return LinkResult::Value(Reference(document));
  if (SameName(member, "Name")) return LinkResult::Value(productName);
  if (SameName(member, "HasActiveDesignFile")) return LinkResult::Value(hasDesignFile);
  // With hwnd 0 the member is not answered here and goes to the base as an unknown name.
  if (SameName(member, "Hwnd") && hwnd != 0) return LinkResult::Value(hwnd);
  if (SameName(member, "Item")) {
    if (args.size() != 1 || !args[0].IsNumber()) return LinkResult::Error(LinkError::BadArgs);
    // Item(3) answers 30. A wrong argument count or a non-number gives BadArgs.
    return LinkResult::Value(args[0].ToInteger() * 10);
  }
  if (SameName(member, "Patient")) {
    // With busyLeft 2, the first two reads answer Busy and the third answers "ready".
    if (busyLeft > 0) {
      --busyLeft;
      return LinkResult::Error(LinkError::Busy, "The program is busy.");
    }
    return LinkResult::Value("ready");
  }
  if (SameName(member, "Busy")) return LinkResult::Error(LinkError::Busy, "The program is busy.");
  return ServedObject::Get(member, args);
}

LinkResult FakeApplication::Set(const QString& member, const Variant& value,
                                const VariantList& args) {
  if (SameName(member, "Caption")) {
    caption = value.ToString();
    return LinkResult::Value();
  }
  return ServedObject::Set(member, value, args);
}

LinkResult FakeApplication::Call(const QString& member, const VariantList& args) {
  if (SameName(member, "Echo")) return LinkResult::Value(args);
  if (SameName(member, "NameOf")) {  // a document passed back by reference
    // An empty argument list, or an object that is not a FakeDocument, gives BadArgs.
    auto doc = args.isEmpty() ? nullptr
                              : std::dynamic_pointer_cast<FakeDocument>(args[0].ToObject().object);
    if (!doc) return LinkResult::Error(LinkError::BadArgs, "a document");
    return LinkResult::Value(doc->name);
  }
  if (SameName(member, "Fail")) return LinkResult::Error(LinkError::Failed, "Nie można.");
  // Throws a C++ exception instead of returning an error result.
  if (SameName(member, "Throw")) throw std::runtime_error("thrown");
  return ServedObject::Call(member, args);
}

void FakeProgram::Execute(const QString& topic, const QString& text, bool, ExecuteReply reply) {
  // Every text is recorded as "topic:text" before the topic is checked, including "Never".
  executed.push_back(topic + ":" + text);
  if (topic == "Never") return;
  if (topic == "Later") {
    // The reply arrives from a Qt timer after 100 ms, so it comes only while an event loop runs.
    QTimer::singleShot(100, [reply] { reply(LinkResult::Value("done later")); });
    return;
  }
  reply(LinkResult::Value());
}

bool FakeDdeClient::Connect(const QString& service, const QString& topic) {
  book_->connects.push_back(service + "|" + topic);
  // Every attempt is recorded; only the service name decides success and the topic is ignored.
  connected_ = std::find(book_->services.begin(), book_->services.end(), service) !=
               book_->services.end();
  return connected_;
}

bool FakeDdeClient::Execute(const QString& text, bool) {
  // A text sent while not connected is refused and not recorded.
  if (!connected_) return false;
  book_->executed.push_back(text);
  return true;
}

bool FakeDesktop::Activate(WindowId window) {
  activated.push_back(window);
  return true;
}

bool FakeDesktop::TypeText(WindowId window, const QString& text) {
  typed.push_back(QString::number(window) + ":" + text);
  return true;
}

int ScriptedLinkDialogs::SelectPlatform(const std::vector<int>& codes) {
  selectionsOffered.push_back(codes);
  // Answers the scripted choice whatever codes were offered.
  return platformChoice;
}

RunErrorChoice ScriptedLinkDialogs::ShowRunError(const QString& text) {
  runErrors.push_back(text);
  return runErrorChoice;
}

bool ScriptedLinkDialogs::RunDetection(const std::function<DetectionTick()>& tick) {
  // Runs at most 100 ticks. When i reaches interruptAfterTicks it stops before that tick and
  // returns false, so 0 runs none and -1 never interrupts. A finished tick, or the 100th, gives
  // true.
  for (int i = 0; i < 100; ++i) {
    if (i == interruptAfterTicks) return false;
    ticks.push_back(tick());
    if (ticks.back().finished) return true;
  }
  return true;
}

}  // namespace velmora::cadlink::test
