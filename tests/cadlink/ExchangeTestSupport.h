#pragma once
// A CAD program for the exchange tests: application and document objects that
// record every call ("app.RunMacro(ThisDrawing.VbaCheck)") in one log, answer
// properties from a table, and let a test act when a member is called (write
// the answer file a macro would write). A DDE client that records its
// executes and may act on them too.
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cadlink/DdeClient.h"
#include "cadlink/ServedObject.h"

namespace velmora::cadlink::test {

using CallLog = std::vector<QString>;

class Recorder : public ServedObject {
 public:
  Recorder(QString who, std::shared_ptr<CallLog> log) : who_(std::move(who)), log_(std::move(log)) {}
  LinkResult Get(const QString& name, const VariantList& args) override;
  LinkResult Call(const QString& name, const VariantList& args) override;

  std::map<QString, Variant> values;                          // property -> value (lower case)
  std::map<QString, std::shared_ptr<ServedObject>> children;  // property -> object (lower case)
  std::set<QString> failing;                                  // members that fail (lower case)
  // GetVariable(name) answers these in turn (lower-case name), then fails.
  std::map<QString, std::deque<Variant>> variables;
  // Runs when `member` (lower case) is called, with its arguments.
  std::map<QString, std::function<void(const VariantList&)>> onCall;

 private:
  QString who_;
  std::shared_ptr<CallLog> log_;
};

// An application "app" with its document "doc" (ActiveDocument, also as
// ActiveDesignFile and ActiveDrawing), a key-in queue "queue" (CadInputQueue)
// and "state" (CommandState).
class RecordingCad : public ServedProgram {
 public:
  RecordingCad();
  std::shared_ptr<ServedObject> Application() override { return app; }
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<Recorder> app;
  std::shared_ptr<Recorder> doc;
  std::shared_ptr<Recorder> queue;
  std::shared_ptr<Recorder> state;
};

class RecordingDde : public DdeClient {
 public:
  struct Book {
    std::vector<QString> executed;
    std::function<void(const QString&)> onExecute;
  };
  explicit RecordingDde(std::shared_ptr<Book> book) : book_(std::move(book)) {}
  bool Connect(const QString&, const QString&) override { return connected_ = true; }
  void Disconnect() override { connected_ = false; }
  bool IsConnected() const override { return connected_; }
  bool Execute(const QString& text, bool wait) override;

 private:
  std::shared_ptr<Book> book_;
  bool connected_ = false;
};

// The file a MicroStation macro key-in ("MACRO <path>") runs.
QString MacroPathOf(const QString& keyin);
// The file the last `Open "..." For Output` line of a BASIC macro writes.
QString OutputFileOf(const QString& macroPath);

}  // namespace velmora::cadlink::test
