/*
 * Shows each message in order through the box matching its icon; Question messages, having no
 * plain box of their own, appear as information.
 */
#include "common/UserMessage.h"

namespace velmora {

void ShowMessages(UserDialogs& dialogs, const std::vector<UserMessage>& messages) {
  for (const UserMessage& message : messages) {
    switch (message.icon) {
      case MessageIcon::Warning:
        dialogs.ShowWarning(message.text);
        break;
      case MessageIcon::Information:
      case MessageIcon::Question:
        dialogs.ShowInformation(message.text);
        break;
      case MessageIcon::Error:
        dialogs.ShowError(message.text);
        break;
    }
  }
}

}  // namespace velmora
