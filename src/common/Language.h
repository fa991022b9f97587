#pragma once
// Translation of dialog texts and keyed messages from a language file: an INI
// file whose section "Translations" maps property paths ("Form.Button.text")
// to texts and whose section "Messages" maps message keys to texts.
// Applying the paths to a window's controls belongs to the platform library
// (platform/ComponentTranslation.h); this part reads the file only.
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// One entry of "Translations": the property path and its text ("#13" already
// a line break; empty when the file has no text for the path).
struct TranslationEntry {
  std::string path;
  std::string value;
};

class TLanguage {
 public:
  std::string LanguageFile;
  std::vector<std::string> Properties;   // property paths a translation applies
  bool UseProperties = false;            // false: Properties are reloaded from the file
  bool CreateEmptyMessagesKeys = false;  // add missing message keys to an existing file
  std::function<void()> OnBeforeTranslation;
  std::function<void()> OnAfterTranslation;

  const std::string& Separator() const { return separator_; }
  // A blank text sets ","; any other text is kept as given.
  void SetSeparator(const std::string& separator);

  // The paths to translate with their texts, in the order of Properties
  // (reloaded from the file's "Translations" section unless UseProperties);
  // blank paths are left out. Values are cut to the INI value buffer.
  std::vector<TranslationEntry> TranslationEntries();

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
