/*
 * Wraps event delivery so that an exception leaving any handler is reported and swallowed. The
 * report goes to the installed UserDialogs, or to standard error when none is set or a report is
 * already being shown.
 */
#include "app/VelmoraApplication.h"

#include <exception>
#include <iostream>

#include "common/ProgramIdentity.h"
#include "common/UserDialogs.h"

namespace velmora {

VelmoraApplication::VelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(kApplicationTitle);
}

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Nieznany błąd");
  }
  // After an exception, the event counts as not handled.
  return false;
}

void VelmoraApplication::ShowError(const std::string& text) {
  // An error raised while the error is shown goes to standard error only.
  if (!dialogs_ || showing_) {
    std::cerr << kApplicationTitle << ": " << text << '\n';
    return;
  }
  showing_ = true;
  dialogs_->ShowError(text);
  showing_ = false;
}

}  // namespace velmora
