#pragma once
// The command lines and key-ins the link sends to CAD programs, built as text
// so that they can be read and tested. `prefix` is the link's cancel prefix
// (keys that end a running command first). Paths inside LISP are LISP strings
// (LispString); a value that a command line cannot carry (a double quote, a
// line break or Escape inside a quoted word, a ";" inside a MicroStation
// key-in) is refused by the callers through the Fits... checks below, so no
// value can end a word early or start another command.
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::cadlink {

inline constexpr QChar kCarriageReturn = u'\r';
inline constexpr QChar kEscape = u'\x1b';

// AutoCAD LT: LISP only through its "_LISP" command.
inline constexpr int kAutoCadLtLispVersion = 121;
// MicroStation key-ins stay below this many characters.
inline constexpr int kMaxKeyinLength = 256;
// LISP over DDE is typed only below this many characters.
inline constexpr int kMaxTypedLispLength = 100;

// Whether `value` may stand in an AutoCAD-family command line, quoted or not:
// no double quote, no carriage return, line feed or Escape.
bool FitsCommandLine(const QString& value);
// Whether `value` may stand in a MicroStation key-in: as FitsCommandLine and
// no ";" (which separates key-ins).
bool FitsKeyin(const QString& value);

// {PREFIX}_-VBARUN "{PROJECT}!{MACRO}"{CR}
QString VbaRunCommand(const QString& prefix, const QString& project, const QString& macro);
// {PREFIX}_VBAUNLOAD "{PROJECT}"{CR}
QString VbaUnloadCommand(const QString& prefix, const QString& project);
// GstarCAD 2010-2012: {PREFIX}-vbarun{CR}{MACRO}{CR}
QString GstarVbaRunCommand(const QString& prefix, const QString& macro);
// MicroStation: VBA LOAD, VBA RUN, VBA UNLOAD; the project in quotes on the
// LOAD key-in when `quotedLoad` (V8).
QStringList MicroStationVbaKeyins(const QString& project, const QString& macro, bool quotedLoad);
// Bricscad's VBA check: load the project, then run its module procedure.
QStringList BricscadVbaCheckCommands(const QString& prefix, const QString& project);
// {PREFIX}_-VBARUN "{PROJECT}!ThisDrawing.VbaCheck"{CR}
QString VbaCheckCommand(const QString& prefix, const QString& project);
// _VBAUNLOAD "{PROJECT}"{CR} (no prefix)
QString VbaCheckUnloadCommand(const QString& project);

// A LISP expression typed into the command line: through "_LISP" ending with
// Escape on AutoCAD LT, through "LSP", "E" on nanoCAD, as it is elsewhere.
QString TypedLispCommand(const QString& prefix, const QString& expression, int versionCode);
// The command that loads a LISP file, in the same three forms.
QString LispLoadCommand(const QString& prefix, const QString& path, int versionCode);
// nanoCAD types LISP through its "LSP" command: a text that is LISP (begins
// with "(", or with the prefix and then "(") gets "LSP" {CR} "E" {CR} in front
// of the LISP part; any other text is returned unchanged.
QString NanoCadCommand(const QString& prefix, const QString& text);
// {PREFIX}_FILEOPEN {PATH}{CR}, the path in quotes when it holds a blank.
QString FileOpenCommand(const QString& prefix, const QString& path);
// MicroStation: MACRO {PATH}
QString MacroKeyin(const QString& path);
// MicroStation: RD={PATH}
QString OpenDesignKeyin(const QString& path);
// MicroStation: {HEAD};@{PATH} (the rest of the key-ins read from the file)
QString KeyinWithTail(const QString& head, const QString& tailPath);
// {NAME} {VALUE}{CR}
QString SetVariableCommand(const QString& name, const QString& value);

// A MicroStation key-in of kMaxKeyinLength characters or more split for T18:
// at the last ";" at or before position 254 - tailPathLength (counted from 1);
// `head` is the part before it, `tail` the part after it. nullopt when there
// is no ";" early enough.
struct KeyinSplit {
  QString head;
  QString tail;
};
std::optional<KeyinSplit> SplitLongKeyin(const QString& keyin, int tailPathLength);

}  // namespace velmora::cadlink
