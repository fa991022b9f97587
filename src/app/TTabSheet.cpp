/*
 * Adds itself as a tab of `pages` on construction. Its caption reads and writes the tab text,
 * looking up its own tab index on every call.
 */
#include "app/TTabSheet.h"

#include <QTabWidget>

namespace velmora {

TTabSheet::TTabSheet(QTabWidget* pages, const char* name, const QString& caption)
    : QWidget(pages), pages_(pages) {
  setObjectName(name);
  pages_->addTab(this, caption);
}

QString TTabSheet::Caption() const { return pages_->tabText(pages_->indexOf(this)); }

void TTabSheet::SetCaption(const QString& caption) {
  pages_->setTabText(pages_->indexOf(this), caption);
}

}  // namespace velmora
