#pragma once
// Pictures of the main window's four pages, for the documentation.
#include <QString>
#include <QStringList>

namespace velmora {

class TDalveroFrm;

// Shows each page in turn and saves the window as "<folder>/page-<n>.png".
// Returns the files written; a file that cannot be written is left out.
QStringList SaveScreenshots(TDalveroFrm& window, const QString& folder);

}  // namespace velmora
