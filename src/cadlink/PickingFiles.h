#pragma once
// Where the answers of the pick routines and macros are written: unique names
// in the link's exchange folder, private to the user. Every name is empty when
// that folder may not be used (the pick then fails).
#include <QString>

namespace velmora::cadlink {

// The folder of the exchange files, with a trailing "/".
QString PickingFolder();
// A fresh unique name in that folder (no extension); never handed out twice.
QString PickAnswerPath();
// A fixed name in that folder ("Kadrix_out.tmp").
QString ExchangeFile(const QString& name);

}  // namespace velmora::cadlink
