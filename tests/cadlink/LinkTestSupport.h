#pragma once
// Shared set-up of the CAD link tests: a Qt application object, a socket
// folder of the test's own, and a small served program to talk to.
#include <QString>
#include <memory>
#include <ostream>
#include <vector>

#include "cadlink/ServedObject.h"

namespace velmora::cadlink {
// Readable values in test failures.
void PrintTo(const Variant& value, std::ostream* out);
}  // namespace velmora::cadlink

namespace velmora::cadlink::test {

// Creates the application object once and points XDG_RUNTIME_DIR at a fresh
// scratch folder; returns that folder.
QString UseFreshRuntimeFolder();

// A drawing with a name and a command line that records what it was sent.
class FakeDocument : public ServedObject {
 public:
  LinkResult Get(const QString& name, const VariantList& args) override;
  LinkResult Call(const QString& name, const VariantList& args) override;
  QString name = QStringLiteral("plan.dwg");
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

}  // namespace velmora::cadlink::test
