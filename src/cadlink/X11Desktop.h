#pragma once
// The Desktop of an X11 display (through xcb; typing through the XTEST
// extension, as a user's keyboard would). On a Wayland session without an X11
// display, Unavailable() says so.
#include <QString>

#include "cadlink/Desktop.h"

struct xcb_connection_t;

namespace velmora::cadlink {

class X11Desktop : public Desktop {
 public:
  // Connects to `display`, or to $DISPLAY when empty.
  explicit X11Desktop(const QString& display = {});
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  QString Unavailable() const override { return unavailable_; }
  std::vector<DesktopWindow> TopLevelWindows() override;
  bool Activate(WindowId window) override;
  bool TypeText(WindowId window, const QString& text) override;

 private:
  std::uint32_t Atom(const char* name);
  QString TextProperty(WindowId window, std::uint32_t property, std::uint32_t type);
  void Sync();
  bool TypeKeysym(std::uint32_t keysym);

  xcb_connection_t* connection_ = nullptr;
  WindowId root_ = 0;
  QString unavailable_;
};

// Why a session without $DISPLAY cannot reach CAD windows: names Wayland when
// $WAYLAND_DISPLAY is set.
QString NoX11DisplayText();

}  // namespace velmora::cadlink
