#pragma once
// The message boxes and questions that core code shows. Code below the desktop
// program never opens a window: it asks through this interface. The desktop
// program implements it with Qt message boxes; tests script the answers.
#include <string>

namespace velmora {

enum class DialogAnswer { Yes, No, Cancel, Ok };

enum class MessageIcon { Information, Warning, Error, Question };

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // One OK button; `caption` empty means the Polish default of the icon
  // ("Informacja", "Ostrzeżenie", "Błąd").
  virtual void ShowInformation(const std::string& text, const std::string& caption = {}) = 0;
  virtual void ShowWarning(const std::string& text, const std::string& caption = {}) = 0;
  virtual void ShowError(const std::string& text, const std::string& caption = {}) = 0;

  // Questions; `caption` empty means "Pytanie". Each returns one of the offered
  // buttons (closing the box counts as the last button: No or Cancel).
  virtual DialogAnswer AskYesNo(const std::string& text, const std::string& caption = {},
                                MessageIcon icon = MessageIcon::Question) = 0;
  virtual DialogAnswer AskYesCancel(const std::string& text, const std::string& caption = {},
                                    MessageIcon icon = MessageIcon::Question) = 0;
  virtual DialogAnswer AskYesNoCancel(const std::string& text, const std::string& caption = {},
                                      MessageIcon icon = MessageIcon::Question) = 0;
};

}  // namespace velmora
