#pragma once
// The application object with the general error handler: an exception that
// leaves an event handler is shown with its text and the program goes on.
#include <QApplication>
#include <functional>
#include <string>

namespace velmora {

class UserDialogs;

class VelmoraApplication : public QApplication {
  Q_OBJECT
 public:
  VelmoraApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Where the handler shows the error (none: standard error).
  void SetErrorDialogs(UserDialogs* dialogs) { dialogs_ = dialogs; }

 private:
  void ShowError(const std::string& text);

  UserDialogs* dialogs_ = nullptr;
  bool showing_ = false;
};

}  // namespace velmora
