#pragma once
// The link's own message texts, translated, with their "%s" filled in order.
#include <QString>
#include <QStringList>

namespace velmora::cadlink {

// Replaces each "%s" in turn by the next of `values` (a missing one: empty).
QString FillPercentS(const QString& text, const QStringList& values);

// The run-error dialog's text: the CAD program is not running or has no
// drawing open ("KadrixdetectFrmMsg3" with the CAD name twice and the title).
QString RunErrorText(const QString& cadName, const QString& applicationTitle);
// "Program %s nie odpowiedział." for the waits of the exchange.
QString NotRespondingText(const QString& cadName);

}  // namespace velmora::cadlink
