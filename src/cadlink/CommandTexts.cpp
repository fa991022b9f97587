/*
 * Builds the command lines and key-ins the link types into CAD programs as plain strings, so
 * callers assemble them and tests can compare them. The helpers add the quoting, the carriage
 * returns and each program's way of entering LISP (AutoCAD LT's _LISP, nanoCAD's LSP and E). The
 * Fits checks let callers refuse values that would break out of a quoted word or start another
 * command.
 */
#include "cadlink/CommandTexts.h"

#include <algorithm>

#include "cadlink/IntelliCadProducts.h"
#include "cadlink/ScriptStrings.h"

namespace velmora::cadlink {
namespace {

constexpr QChar kQuote = u'"';
// The split point of a long key-in: the last ";" at or before this position
// less the tail path's length leaves the key-in "{HEAD};@{PATH}" below 256.
constexpr int kKeyinSplitLimit = 254;

QString Quoted(const QString& text) { return kQuote + text + kQuote; }

QString NanoCadLisp() { return QStringLiteral("LSP") + kCarriageReturn + u'E' + kCarriageReturn; }

}  // namespace

bool FitsCommandLine(const QString& value) {
  // An empty value fits.
  for (QChar c : value)
    if (c == kQuote || c == kCarriageReturn || c == u'\n' || c == kEscape) return false;
  return true;
}

bool FitsKeyin(const QString& value) { return FitsCommandLine(value) && !value.contains(u';'); }

QString VbaRunCommand(const QString& prefix, const QString& project, const QString& macro) {
  return prefix + "_-VBARUN " + Quoted(project + u'!' + macro) + kCarriageReturn;
}

QString VbaUnloadCommand(const QString& prefix, const QString& project) {
  return prefix + "_VBAUNLOAD " + Quoted(project) + kCarriageReturn;
}

QString GstarVbaRunCommand(const QString& prefix, const QString& macro) {
  return prefix + "-vbarun" + kCarriageReturn + macro + kCarriageReturn;
}

QStringList MicroStationVbaKeyins(const QString& project, const QString& macro, bool quotedLoad) {
  return {"VBA LOAD " + (quotedLoad ? Quoted(project) : project), "VBA RUN " + macro,
          "VBA UNLOAD " + project};
}

QStringList BricscadVbaCheckCommands(const QString& prefix, const QString& project) {
  return {prefix + "_-VBALOAD " + Quoted(project) + kCarriageReturn,
          prefix + "_-VBARUN VbaCheck" + kCarriageReturn};
}

QString VbaCheckCommand(const QString& prefix, const QString& project) {
  return VbaRunCommand(prefix, project, QStringLiteral("ThisDrawing.VbaCheck"));
}

QString VbaCheckUnloadCommand(const QString& project) { return VbaUnloadCommand({}, project); }

QString TypedLispCommand(const QString& prefix, const QString& expression, int versionCode) {
  if (versionCode == kAutoCadLtLispVersion)
    return prefix + "_LISP" + kCarriageReturn + expression + kEscape;
  if (versionCode == kNanoCad) return prefix + NanoCadLisp() + expression + kCarriageReturn;
  return prefix + expression;
}

QString LispLoadCommand(const QString& prefix, const QString& path, int versionCode) {
  // The load expression carries its own carriage return in all three forms.
  const QString load = "(load " + LispString(path) + ")" + kCarriageReturn;
  if (versionCode == kAutoCadLtLispVersion)
    return prefix + "_LISP" + kCarriageReturn + load + kEscape;
  if (versionCode == kNanoCad) return prefix + NanoCadLisp() + load;
  return prefix + load;
}

QString NanoCadCommand(const QString& prefix, const QString& text) {
  // The prefix first: "(command)" would itself read as LISP.
  if (!prefix.isEmpty() && text.startsWith(prefix) && text.mid(prefix.size()).startsWith(u'('))
    return prefix + NanoCadLisp() + text.mid(prefix.size());
  if (text.startsWith(u'(')) return NanoCadLisp() + text;
  return text;
}

QString FileOpenCommand(const QString& prefix, const QString& path) {
  // The path is quoted only when it holds a blank.
  return prefix + "_FILEOPEN " + (path.contains(u' ') ? Quoted(path) : path) + kCarriageReturn;
}

QString MacroKeyin(const QString& path) { return "MACRO " + path; }

QString OpenDesignKeyin(const QString& path) { return "RD=" + path; }

QString KeyinWithTail(const QString& head, const QString& tailPath) {
  return head + ";@" + tailPath;
}

QString SetVariableCommand(const QString& name, const QString& value) {
  return name + u' ' + value + kCarriageReturn;
}

std::optional<KeyinSplit> SplitLongKeyin(const QString& keyin, int tailPathLength) {
  // With a tail path of 20 characters, lastPosition is 234 and the search starts at index 233; a
  // ";" at index 100 gives a 100-character head and a tail from index 101, so head, ";@" and the
  // path make 122 characters.
  const qsizetype lastPosition = kKeyinSplitLimit - tailPathLength;  // counted from 1
  // A tail path of 254 characters or more leaves no room for any head.
  if (lastPosition < 1) return std::nullopt;
  // A key-in shorter than the limit is searched from its own end.
  const qsizetype at = keyin.lastIndexOf(u';', std::min(lastPosition, keyin.size()) - 1);
  if (at < 0) return std::nullopt;
  return KeyinSplit{keyin.left(at), keyin.mid(at + 1)};
}

}  // namespace velmora::cadlink
