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

#include "cadlink/Variant.h"

namespace velmora::cadlink {

class CadLink;

inline constexpr int kDone = 1;
inline constexpr int kFailed = 0;
inline constexpr int kNotPossible = -100;

class CadExchange {
 public:
  explicit CadExchange(CadLink& link);

  // Full path of the VBA project used with the current platform; empty = no VBA.
  QString vbaProjectPath;
  // Set once per program run by the main window; the first check clears it.
  bool vbaCheckPending = false;

  int SendCadCommand(const QString& text, bool wait);
  int RunLisp(const QString& expression);
  // MicroStation below version 10: runs the BASIC macro `lines`.
  int RunBasicMacro(const QStringList& lines, bool wait);
  int WaitForMacroQueue();
  int RunVbaMacro(const QString& macroName);
  // The request exchange over Kadrix_in/out/end.tmp; `reply` (when given and
  // the request has one) receives the lines of Kadrix_out.tmp.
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

 private:
  CadLink& link_;
};

}  // namespace velmora::cadlink
