#pragma once
// Texts (file paths above all) placed inside generated AutoLISP and
// MicroStation BASIC source as string literals, quotes included.
#include <QString>

namespace velmora::cadlink {

// An AutoLISP string: backslash and quote escaped with a backslash, line
// breaks and tabs as \n, \r, \t; other characters (Polish letters) as they are.
QString LispString(const QString& text);

// A BASIC string: a quote doubled; a line break, which a BASIC literal cannot
// hold, joined in as Chr$(13) / Chr$(10); a backslash is an ordinary character.
QString BasicString(const QString& text);

// A Python bytes literal of the file name's bytes (b'...'): printable ASCII as
// it is, a quote, a backslash and every other byte as \xHH, so no character
// of a name can end the literal. The script turns it back with os.fsdecode.
QString PythonBytesLiteral(const QString& path);

}  // namespace velmora::cadlink
