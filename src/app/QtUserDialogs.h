#pragma once
// Message boxes and questions as Qt message boxes on the main window, with
// the program's Polish captions and buttons. Each box takes the window out of
// the topmost band while it is open.
#include <QString>
#include <functional>

#include "common/UserDialogs.h"

class QMessageBox;
class QWidget;

namespace velmora {

class TopmostWindow;

class QtUserDialogs : public UserDialogs {
 public:
  explicit QtUserDialogs(QWidget* parent = nullptr, TopmostWindow* window = nullptr)
      : parent_(parent), window_(window) {}

  void SetParent(QWidget* parent, TopmostWindow* window) {
    parent_ = parent;
    window_ = window;
  }

  void ShowInformation(const std::string& text, const std::string& caption = {}) override;
  void ShowWarning(const std::string& text, const std::string& caption = {}) override;
  void ShowError(const std::string& text, const std::string& caption = {}) override;
  DialogAnswer AskYesNo(const std::string& text, const std::string& caption = {},
                        MessageIcon icon = MessageIcon::Question) override;
  DialogAnswer AskYesCancel(const std::string& text, const std::string& caption = {},
                            MessageIcon icon = MessageIcon::Question) override;
  DialogAnswer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                              MessageIcon icon = MessageIcon::Question) override;

  // Every box about to be shown (tests read it and close it).
  std::function<void(QMessageBox& box)> OnShow;

 private:
  DialogAnswer Run(MessageIcon icon, const std::string& text, const std::string& caption,
                   int buttons);

  QWidget* parent_;
  TopmostWindow* window_;
};

// Line breaks of message texts ("\r", "\r\n") as Qt shows them.
QString MessageText(const std::string& text);

}  // namespace velmora
