#pragma once
// The desktop the CAD programs run on: their top-level windows by title or
// class, bringing one to the front, and typing into one as the user would
// (the typed-command route into a CAD program's command line).
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::cadlink {

using WindowId = std::uint32_t;

struct DesktopWindow {
  WindowId id = 0;
  QString title;
  QString className;  // the class part of WM_CLASS
  bool visible = false;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Why this desktop cannot be used (e.g. a Wayland session without X11);
  // empty when it can.
  virtual QString Unavailable() const = 0;
  // The top-level windows, topmost first (the order a window search walks).
  virtual std::vector<DesktopWindow> TopLevelWindows() = 0;
  // Shows the window if hidden, puts it on top and gives it the focus.
  virtual bool Activate(WindowId window) = 0;
  // Types `text` into the window: '\r' or '\n' is the Enter key, '\x1b' the
  // Escape key, any other character is typed as itself.
  virtual bool TypeText(WindowId window, const QString& text) = 0;
};

// The first window whose title contains `text` (or begins with it when
// `startsWith`), skipping titles equal to `exclude` (the program's own).
std::optional<DesktopWindow> FindWindowByTitle(Desktop& desktop, const QString& text,
                                               bool startsWith, const QString& exclude = {});
// The first window of that class (exact, as Windows FindWindow matches it).
std::optional<DesktopWindow> FindWindowByClass(Desktop& desktop, const QString& className);

}  // namespace velmora::cadlink
