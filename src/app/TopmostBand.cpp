#include "app/TopmostBand.h"

#include <QWidget>

namespace velmora {

void SetStayOnTop(QWidget* window, bool on) {
  if (!window || IsStayOnTop(window) == on) return;
  const bool shown = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing a window flag hides the window; show it again where it was.
  if (shown) window->show();
}

bool IsStayOnTop(const QWidget* window) {
  return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace velmora
