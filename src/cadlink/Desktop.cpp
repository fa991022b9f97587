/*
 * Walks the desktop's top-level windows in the order TopLevelWindows returns them and returns the
 * first one whose title or class matches, or nullopt when none matches.
 */
#include "cadlink/Desktop.h"

namespace velmora::cadlink {

std::optional<DesktopWindow> FindWindowByTitle(Desktop& desktop, const QString& text,
                                               bool startsWith, const QString& exclude) {
  for (const DesktopWindow& window : desktop.TopLevelWindows()) {
    if (!exclude.isEmpty() && window.title == exclude) continue;
    if (startsWith ? window.title.startsWith(text) : window.title.contains(text)) return window;
  }
  return std::nullopt;
}

std::optional<DesktopWindow> FindWindowByClass(Desktop& desktop, const QString& className) {
  for (const DesktopWindow& window : desktop.TopLevelWindows())
    if (QString::compare(window.className, className, Qt::CaseInsensitive) == 0) return window;
  return std::nullopt;
}

}  // namespace velmora::cadlink
