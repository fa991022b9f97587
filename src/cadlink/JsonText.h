#pragma once
// JSON text of the link's values written straight into a line, for the
// requests and replies of the link: the same text a QJsonDocument gives (so a
// reply reads the same whichever side wrote it), less the building of JSON
// objects on the way. Doubles in their shortest exact form, a whole double up
// to 2^53 as an integer; a number that is not finite is written as null.
// Texts escape '"', '\\' and control characters (\b \f \n \r \t short) and a
// lone surrogate as \uXXXX; everything else goes as UTF-8.
#include <QByteArray>
#include <QStringView>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

void AppendJsonString(QByteArray& out, QStringView text);
void AppendJson(QByteArray& out, const Variant& value);

}  // namespace velmora::cadlink
