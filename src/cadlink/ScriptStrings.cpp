/*
 * Escapes a text into a string literal of AutoLISP, BASIC or Python, so a generated script reads
 * back exactly the text given; each function adds the surrounding quotes itself.
 */
#include "cadlink/ScriptStrings.h"

#include <QFile>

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
    // A quote is doubled, so a"b becomes "a""b".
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

QString PythonBytesLiteral(const QString& path) {
  constexpr char kHex[] = "0123456789abcdef";
  constexpr unsigned char kFirstPrintable = 0x20, kDelete = 0x7f;  // ASCII
  QString out = QStringLiteral("b'");
  // QFile::encodeName gives the name's bytes in the local 8-bit encoding, so escapes are made per
  // byte, not per character.
  for (const char c : QFile::encodeName(path)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= kFirstPrintable && byte < kDelete && byte != '\\' && byte != '\'') {
      out += QLatin1Char(c);
    } else {
      out += QStringLiteral("\\x");
      // Example: a single quote, byte 0x27, gives \x27: high nibble 2, low nibble 7.
      out += QLatin1Char(kHex[byte >> 4]);
      out += QLatin1Char(kHex[byte & 0xf]);
    }
  }
  return out + u'\'';
}

}  // namespace velmora::cadlink
