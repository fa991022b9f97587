#include "cadlink/ScriptStrings.h"

namespace velmora::cadlink {

QString LispString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'"': out += QStringLiteral("\\\""); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      case u'\t': out += QStringLiteral("\\t"); break;
      default: out += c;
    }
  }
  return out + u'"';
}

QString BasicString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    if (c == u'"')
      out += QStringLiteral("\"\"");
    else if (c == u'\r')
      out += QStringLiteral("\" & Chr$(13) & \"");
    else if (c == u'\n')
      out += QStringLiteral("\" & Chr$(10) & \"");
    else
      out += c;
  }
  return out + u'"';
}

}  // namespace velmora::cadlink
