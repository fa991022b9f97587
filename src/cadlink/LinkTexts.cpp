/*
 * Builds the link's translated messages by filling their "%s" markers in order.
 */
#include "cadlink/LinkTexts.h"

#include "common/Messages.h"

namespace velmora::cadlink {

// There is no escape: in "%%s" the first % is copied and the second % with its s is replaced. E.g.
// "%s and %s" with {"A"} gives "A and ", and surplus values are ignored.
QString FillPercentS(const QString& text, const QStringList& values) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's') {
      out += next < values.size() ? values[next] : QString();
      ++next;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

QString RunErrorText(const QString& cadName, const QString& applicationTitle) {
  return FillPercentS(QString::fromStdString(TranslateMessage("KadrixdetectFrmMsg3")),
                      {cadName, cadName, applicationTitle});
}

QString NotRespondingText(const QString& cadName) {
  return FillPercentS(QString::fromStdString(TranslateMessage("KadrixNotResponding")), {cadName});
}

}  // namespace velmora::cadlink
