/*
 * Builds the link's MicroStation BASIC macros as line lists, each running from "Sub main" to "End
 * Sub", with paths and key-ins quoted by BasicString. HasReservedTail and WithCompletionTail work
 * as a pair: the first checks that a caller's macro ends in the reserved lines, and the second
 * swaps those lines for a tail that writes a marker file after the body has run.
 */
#include "cadlink/MacroTexts.h"

#include "cadlink/ScriptStrings.h"

namespace velmora::cadlink {
namespace {

// Builds, for example, Open <quoted path> For Output As #1; the channel must match the later Print
// #n and Close #n lines.
QString OpenForOutput(const QString& file, int channel) {
  return "Open " + BasicString(file) + " For Output As #" + QString::number(channel);
}

}  // namespace

QStringList VersionQueryMacro(const QString& file) {
  return {"Sub main",
          "Dim version as String",
          "Dim product as Integer",
          "version = MbeSession.msVersion",
          "product = MbeSession.msProduct",
          OpenForOutput(file, 1),
          "Print #1,version",
          "Print #1,product",
          "Close #1",
          "End Sub"};
}

QStringList DrawingNameMacro(const QString& file) {
  return {"Sub main",       OpenForOutput(file, 1), "On Error Goto lab1",
          "Write #1,MbeDgnInfo.dgnFileName",         "Goto lab2",
          "lab1:",          "Write #1,\"\"",         "lab2:",
          "Close #1",       "End Sub"};
}

QStringList QueueSentinelMacro(const QString& file) {
  return {"Sub main", OpenForOutput(file, 1), "Print #1,123", "Close #1", "End Sub"};
}

// Channel 9 keeps the marker file separate from a file the body opened as #1.
QStringList CompletionTail(const QString& marker) {
  return {OpenForOutput(marker, 9), "Print #9,123", "Close #9", "End Sub"};
}

QStringList VbaThroughBasicMacro(const QString& project, const QString& macro) {
  return {"Sub main", "MbeSendCommand " + BasicString("VBA LOAD " + project),
          "MbeSendCommand " + BasicString("VBA RUN " + macro),
          "MbeSendCommand " + BasicString("VBA UNLOAD " + project), "End Sub"};
}

QStringList StartDefaultCommandMacro() {
  return {"Sub main", "MbeStartDefaultCommand", "End Sub"};
}

// Example: five empty lines followed by "End Sub" join to "End Sub", which matches.
bool HasReservedTail(const QStringList& lines) {
  if (lines.size() < kReservedTailLines) return false;
  QString joined;
  for (qsizetype i = lines.size() - kReservedTailLines; i < lines.size(); ++i) joined += lines[i];
  return joined.toUpper() == u"END SUB";
}

QStringList WithCompletionTail(const QStringList& lines, const QString& marker) {
  QStringList macro = lines.mid(0, lines.size() - kReservedTailLines);
  for (int i = 0; i < kReservedTailLines; ++i) macro << QStringLiteral(" ");
  return macro + CompletionTail(marker);
}

}  // namespace velmora::cadlink
