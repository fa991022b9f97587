#pragma once
// The MicroStation BASIC macros of the link, line by line as they are saved
// (zmustnc.bas, wait.bas). File paths and key-ins inside them are BASIC
// strings (BasicString), so a quote in a path cannot end the literal.
#include <QString>
#include <QStringList>

namespace velmora::cadlink {

// The number of lines a caller reserves at the end of a macro (five empty
// lines and "End Sub") for the completion tail.
inline constexpr int kReservedTailLines = 6;

// Writes MbeSession.msVersion and msProduct to `file`, one a line.
QStringList VersionQueryMacro(const QString& file);
// Writes the active design file's name (in quotes) to `file`, "" without one.
QStringList DrawingNameMacro(const QString& file);
// wait.bas: writes 123 to `file` once everything queued before it has run.
QStringList QueueSentinelMacro(const QString& file);
// The completion tail that replaces a macro's reserved lines: writes 123 to
// `marker`, then "End Sub".
QStringList CompletionTail(const QString& marker);
// Loads `project`, runs `macro` and unloads the project through key-ins.
QStringList VbaThroughBasicMacro(const QString& project, const QString& macro);
// Ends whatever command runs: "Sub main", "MbeStartDefaultCommand", "End Sub".
QStringList StartDefaultCommandMacro();

// Whether the last kReservedTailLines lines, joined and upper-cased, read
// "END SUB": the caller left the macro's end for the completion tail.
bool HasReservedTail(const QStringList& lines);
// The macro with its reserved lines made single spaces and the completion
// tail for `marker` appended.
QStringList WithCompletionTail(const QStringList& lines, const QString& marker);

}  // namespace velmora::cadlink
