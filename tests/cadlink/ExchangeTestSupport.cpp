/*
 * Implements the recording CAD objects used by the exchange tests. Recorder::Get answers from the
 * failing set first, then from child objects, then from plain values, and otherwise defers to
 * ServedObject. Recorder::Call writes each call except GetVariable into the shared log, then
 * checks the failing set and runs any onCall action, and only then serves GetVariable and
 * SetVariable from the variables table. RecordingCad wires four recorders onto one log, so a test
 * reads the order of calls across all of them in one list. RecordingDde records executes only
 * while it is connected.
 */
#include "ExchangeTestSupport.h"

#include <QFile>
#include <QRegularExpression>

namespace velmora::cadlink::test {
namespace {

// Booleans become "true" or "false" and objects become "<object>", so log entries can be compared
// as fixed strings; for example, Call("RunMacro", {"X", true}) on "app" logs
// "app.RunMacro(X,true)".
QString Text(const Variant& value) {
  if (value.kind() == Variant::Kind::Bool) return value.ToBool() ? "true" : "false";
  if (value.IsObject()) return "<object>";
  return value.ToString();
}

}  // namespace

LinkResult Recorder::Get(const QString& name, const VariantList& args) {
  const QString key = name.toLower();
  if (failing.count(key)) return LinkResult::Error(LinkError::Failed, "failing " + name);
  if (auto child = children.find(key); child != children.end())
    return LinkResult::Value(Reference(child->second));
  if (auto value = values.find(key); value != values.end()) return LinkResult::Value(value->second);
  return ServedObject::Get(name, args);
}

LinkResult Recorder::Call(const QString& name, const VariantList& args) {
  const QString key = name.toLower();
  QStringList texts;
  for (const Variant& arg : args) texts << Text(arg);
  // The entry is logged before the failing check, so a failing member still shows in the log.
  // GetVariable is left out because it may be polled many times.
  if (key != "getvariable") log_->push_back(who_ + "." + name + "(" + texts.join(',') + ")");
  if (failing.count(key)) return LinkResult::Error(LinkError::Failed, "failing " + name);
  // The action runs before the GetVariable and SetVariable handling, so an action can change the
  // answers that the same call then reads.
  if (auto action = onCall.find(key); action != onCall.end()) action->second(args);
  if (key == "getvariable") {
    auto& answers = variables[args.value(0).ToString().toLower()];
    if (answers.empty()) return LinkResult::Error(LinkError::Failed, "no variable");
    const Variant value = answers.front();
    // With answers {A, B}, the first read gets A, the second gets B, and every later read gets B
    // again.
    if (answers.size() > 1) answers.pop_front();  // the last answer stays
    // An empty Variant in the queue makes that read fail, as a variable that cannot be read.
    if (value.IsEmpty()) return LinkResult::Error(LinkError::Failed, "unreadable");
    return LinkResult::Value(value);
  }
  if (key == "setvariable") {
    // SetVariable replaces the whole queue with the one value, so every later GetVariable returns
    // it.
    variables[args.value(0).ToString().toLower()] = {args.value(1)};
    return LinkResult::Value();
  }
  if (auto child = children.find(key); child != children.end())
    return LinkResult::Value(Reference(child->second));
  return LinkResult::Value();
}

RecordingCad::RecordingCad()
    : app(std::make_shared<Recorder>("app", log)),
      doc(std::make_shared<Recorder>("doc", log)),
      queue(std::make_shared<Recorder>("queue", log)),
      state(std::make_shared<Recorder>("state", log)) {
  // All three names lead to the same document recorder, so a test sees one "doc" whichever name
  // the link asks for.
  for (const char* name : {"activedocument", "activedesignfile", "activedrawing"})
    app->children[name] = doc;
  app->children["cadinputqueue"] = queue;
  app->children["commandstate"] = state;
  app->children["documents"] = doc;
  app->values["name"] = QStringLiteral("AutoCAD");
  app->values["hasactivedesignfile"] = true;
  doc->values["fullname"] = QStringLiteral("/d/plan.dwg");
  for (const char* name : {"utility", "modelspace", "entities", "activeview"})
    doc->children[name] = std::make_shared<ServedObject>();
}

bool RecordingDde::Execute(const QString& text, bool) {
  if (!connected_) return false;
  book_->executed.push_back(text);
  if (book_->onExecute) book_->onExecute(text);
  return true;
}

QString MacroPathOf(const QString& keyin) {
  return keyin.startsWith("MACRO ") ? keyin.mid(6).trimmed() : QString();
}

QString OutputFileOf(const QString& macroPath) {
  QFile file(macroPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Inside a BASIC string, a doubled quote stands for one quote. The pattern accepts doubled
  // quotes, and they are turned back into single quotes after the match.
  static const QRegularExpression open(QStringLiteral("^Open \"((?:[^\"]|\"\")*)\" For Output"));
  QString found;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    const auto match = open.match(line);
    // Each matching line overwrites the previous one, so the last Open ... For Output line in the
    // macro wins.
    if (match.hasMatch()) found = match.captured(1).replace("\"\"", "\"");
  }
  return found;
}

}  // namespace velmora::cadlink::test
