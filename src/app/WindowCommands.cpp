/*
 * Runs a command's installed handler and tells the user when there is none.
 */
#include "app/WindowCommands.h"

#include "common/Messages.h"
#include "common/UserDialogs.h"

namespace velmora {

bool WindowCommands::Run(WindowCommand command, UserDialogs& dialogs) const {
  const auto found = handlers_.find(command);
  // An installed but empty std::function counts as no handler.
  if (found == handlers_.end() || !found->second) {
    dialogs.ShowInformation(TranslateMessage(kNotAvailableKey));
    return false;
  }
  return found->second();
}

}  // namespace velmora
