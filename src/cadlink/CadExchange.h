#pragma once
// Making the connected CAD program do things: command lines and key-ins, LISP,
// MicroStation BASIC macros and their queue, VBA macros and the Kadrix_*.tmp
// request exchange, the open drawing's name, opening a drawing, element
// identity, system variables and ending a running command. Each operation
// hides the platform's means (automation calls, DDE executes, typed text,
// macro files loaded by a key-in) behind one call.
//
// Results: kDone (1), kFailed (0), kNotPossible (-100: not on this platform).
// Every operation begins with EnsureCadLink() and opens and closes the
// connection by the link's pattern; automation and DDE failures give kFailed
// without a message.
#include <QString>
#include <QStringList>
#include <optional>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

class Automation;
class CadLink;

inline constexpr int kDone = 1;
inline constexpr int kFailed = 0;
inline constexpr int kNotPossible = -100;

// How long the exchange waits for the CAD program (named limits; tests shorten them).
struct ExchangeTimes {
  int macroSeconds = 12;         // a BASIC macro's completion marker, the macro queue
  int vbaRequestSeconds = 10;    // Kadrix_end.tmp of a VBA request
  int vbaCheckSeconds = 5;       // Kadrix_chk.tmp of the VBA check (silent)
  // A command awaited through CMDACTIVE: at most this long in all (a command
  // may wait for the user's selection), and at most unreadableStateMs while
  // CMDACTIVE cannot be read after it could (the CAD program went away).
  int commandActiveMs = 300000;
  int unreadableStateMs = 10000;
};

class CadExchange {
 public:
  explicit CadExchange(CadLink& link);

  // Full path of the VBA project used with the current platform; empty = no VBA.
  QString vbaProjectPath;
  // Set once per program run by the main window; the first check clears it.
  bool vbaCheckPending = false;
  ExchangeTimes times;

  int SendCadCommand(const QString& text, bool wait);
  int RunLisp(const QString& expression);
  // MicroStation below version 10: runs the BASIC macro `lines`.
  int RunBasicMacro(const QStringList& lines, bool wait);
  int WaitForMacroQueue();
  int RunVbaMacro(const QString& macroName);
  // The request exchange over Kadrix_in/out/end.tmp; `reply` (when given and
  // the request has one) receives the lines of Kadrix_out.tmp. An empty
  // `requestName` writes no request file (a macro that needs no parameters).
  bool VbaRequest(const QString& requestName, const QStringList& parameters,
                  const QString& macroName, QStringList* reply = nullptr);
  QString GetActiveDrawingName();
  int OpenDrawing(const QString& path);
  void ChooseVbaProject();
  void RunVbaCheck();
  // Starts the abort-window program; false when it is missing or does not start.
  bool StartCancelWindow(const QString& caption, const QString& buttonText,
                         const QString& statusFileName, const QString& fileName, bool extraFlag);
  Variant ElementFromHandle(const QString& handle, int modelRef);
  QString HandleOfElement(const Variant& element);
  int SetCadVariable(const QString& name, const Variant& value);
  int ResetCadCommand(bool startDefault);

  // MicroStation without the V8 object model: the version query macro's first
  // line (empty when it gave no answer).
  QString MicroStationVersionText();

 private:
  int SendKeyin(const QString& text, bool wait);
  int SendLongKeyin(const QString& text, bool wait);
  int SendAutoCadCommand(const QString& text, bool wait);
  bool SendThroughAutomation(const QString& text);
  std::optional<qint64> ReadCommandActive();
  int SendMacroKeyin(const QString& path, bool wait);
  int RunAutoCadVba(const QString& macroName);
  // Runs a BASIC query macro that writes its answer to a file; the lines.
  std::optional<QStringList> RunQueryMacro(QStringList (*macro)(const QString& file));
  bool Ole() const;
  Automation& Auto() const;

  CadLink& link_;
};

}  // namespace velmora::cadlink
