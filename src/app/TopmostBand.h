#pragma once
// The topmost band ("always on top") of a window, and the rule that every
// modal dialog or message box on the main window first takes the window out
// of the band and afterwards restores the state the user chose.
class QWidget;

namespace velmora {

// Puts the window into the topmost band or takes it out, keeping it shown.
void SetStayOnTop(QWidget* window, bool on);
bool IsStayOnTop(const QWidget* window);

// A window that leaves the topmost band while a modal dialog is open.
class TopmostWindow {
 public:
  virtual ~TopmostWindow() = default;
  virtual void LeaveTopmostBand() = 0;
  // Back to the state of the "&Zawsze na wierzchu" check.
  virtual void RestoreTopmostBand() = 0;
};

// Leaves the band for its lifetime (no window: nothing).
class ModalScope {
 public:
  explicit ModalScope(TopmostWindow* window) : window_(window) {
    if (window_) window_->LeaveTopmostBand();
  }
  ~ModalScope() {
    if (window_) window_->RestoreTopmostBand();
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  TopmostWindow* window_;
};

}  // namespace velmora
