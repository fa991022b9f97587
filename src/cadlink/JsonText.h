#pragma once
// JSON text of the link's values written straight into a line, for the large
// requests and replies of batches: the same text a QJsonDocument gives, less
// the building of JSON objects on the way. Doubles in their shortest exact
// form; a number that is not finite is written as null.
#include <QByteArray>
#include <QStringView>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

void AppendJsonString(QByteArray& out, QStringView text);
void AppendJson(QByteArray& out, const Variant& value);

}  // namespace velmora::cadlink
