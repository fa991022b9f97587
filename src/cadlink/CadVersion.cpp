/*
 * Reshapes a CAD version text into a number ParseNumber can read: the first point becomes a comma
 * and later points go, so "08.11.09" becomes "08,1109".
 */
#include "cadlink/CadVersion.h"

#include "common/Numbers.h"

namespace velmora::cadlink {

double ParseCadVersionText(const QString& original) {
  if (original.size() < 2) return 0;
  QString text = original;
  const qsizetype point = text.indexOf(u'.');
  if (point >= 0) {
    text[point] = u',';
    text.remove(u'.');
  }
  text.remove(QStringLiteral("x86")).remove(QStringLiteral("x64"));
  text.replace(QStringLiteral("Wersja"), QStringLiteral("Version"));
  const QString word = QStringLiteral("Version");
  const qsizetype at = text.indexOf(word);
  // The extra one also skips the single character that follows the word.
  if (at >= 0) text = text.mid(at + word.size() + 1);
  text.remove(u'-').remove(u'e').remove(u'E');
  return static_cast<double>(ParseNumber(text.toStdString()));
}

}  // namespace velmora::cadlink
