#pragma once
// Translation of dialog texts and keyed messages from a language file: an INI
// file whose section "Translations" maps property paths ("Form.Button.text")
// to texts and whose section "Messages" maps message keys to texts.
// Dialogs are Qt object trees: a path names a top-level object, then objects
// below it (at any depth) by objectName, then a Qt property; names match
// ignoring letter case.
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace velmora {

class TLanguage {
 public:
  // Called before each property is set; may change the new value.
  using TranslateHandler = std::function<void(QObject* component, const std::string& property,
                                              const std::string& oldValue,
                                              std::string& newValue)>;

  std::string LanguageFile;
  std::vector<std::string> Properties;   // property paths Translate applies
  bool UseProperties = false;            // false: Translate reloads Properties from the file
  bool CreateEmptyMessagesKeys = false;  // add missing message keys to an existing file
  std::function<void()> OnBeforeTranslation;
  std::function<void()> OnAfterTranslation;
  TranslateHandler OnTranslate;

  const std::string& Separator() const { return separator_; }
  // A blank text sets ","; any other text is kept as given.
  void SetSeparator(const std::string& separator);

  // Applies the "Translations" section to the objects below `topLevel` (the
  // first name of a path is matched among them). "#13" in a value is a line
  // break. Returns the paths whose value could not be applied (an integer
  // property given a text that is not a whole number); they are skipped.
  std::vector<std::string> Translate(const std::vector<QObject*>& topLevel);

  // The text of a message key from "Messages"; the default when the key is
  // missing or empty. "#13" becomes a carriage return, "#10" a line feed.
  std::string TranslateUserMessage2(const std::string& messageKey,
                                    const std::string& defaultMessage) const;

 private:
  std::string separator_ = ",";
};

// The program-wide translator: no language file, Separator ";".
TLanguage& Language();

// The name of the file in the program's folder that names the language.
inline constexpr const char* kLanguagesFileName = "Languages.ini";
inline constexpr const char* kDefaultLanguageName = "Polski";

// "Language"/"Name" of Languages.ini in the program's folder, "Polski" by default.
std::string LanguageName();

// True when the standard message-box captions and buttons are to be Polish:
// the language name is exactly "Polski".
bool StandardTextsArePolish();

}  // namespace velmora
