/*
 * Reads the language INI file named by LanguageFile. TranslationEntries collects the paths of the
 * "Translations" section with their texts. TranslateUserMessage2 looks up a message key in
 * "Messages", falls back to the caller's default and may write the missing key back to the file.
 * Language() hands out one program-wide instance, and LanguageName reads the language name from a
 * separate file in the program folder.
 */
#include "common/Language.h"

#include "common/IniFile.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/ProgramPaths.h"
#include "common/TextEncoding.h"

namespace velmora {
namespace {

constexpr const char* kTranslationsSection = "Translations";
constexpr const char* kMessagesSection = "Messages";
// A default that no message uses: tells a missing key from a present one.
constexpr const char* kMissingMarker = "\x01velmora-missing-message\x01";
constexpr const char* kLineBreakCode = "#13";

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void TLanguage::SetSeparator(const std::string& separator) {
  // Only the blank test uses the trimmed text; a separator such as " ; " is kept with its blanks.
  separator_ = Trim(separator).empty() ? std::string(",") : separator;
}

std::vector<TranslationEntry> TLanguage::TranslationEntries() {
  const IniFile file(LanguageFile);
  // Without a language file the document is empty, so Properties is cleared unless UseProperties
  // is set, and every value is empty.
  const IniDocument doc = LanguageFile.empty() ? IniDocument() : file.Load();
  if (!UseProperties) Properties = doc.Keys(kTranslationsSection);
  std::vector<TranslationEntry> entries;
  for (const std::string& entry : Properties) {
    const std::string path = Trim(entry);
    if (path.empty()) continue;
    const std::string value = Utf8Left(
        doc.Find(kTranslationsSection, path).value_or(std::string()), kIniValueBuffer - 1);
    // Here "#13" becomes a line feed, whereas ExpandLineBreakCodes turns it into a carriage
    // return.
    entries.push_back({path, ReplaceAll(value, kLineBreakCode, "\n")});
  }
  return entries;
}

std::string TLanguage::TranslateUserMessage2(const std::string& messageKey,
                                             const std::string& defaultMessage) const {
  std::string text;
  if (LanguageFile.empty()) {
    text = defaultMessage;
  } else {
    IniFile file(LanguageFile);
    // The marker default lets a missing key be told apart from a key that is present but empty.
    text = file.ReadString(kMessagesSection, messageKey, kMissingMarker);
    if (text == kMissingMarker) {
      text = defaultMessage;
      // Only an existing file gets the key added, so no language file is created here.
      if (CreateEmptyMessagesKeys && file.Exists())
        file.WriteString(kMessagesSection, messageKey, defaultMessage);  // failure ignored
    }
  }
  // A present but empty text also falls back to the default.
  if (text.empty()) text = defaultMessage;
  return ExpandLineBreakCodes(text);
}

TLanguage& Language() {
  // The lambda runs once, on the first call; later calls return the same object.
  static TLanguage instance = [] {
    TLanguage l;
    l.SetSeparator(";");
    return l;
  }();
  return instance;
}

std::string LanguageName() {
  const IniFile file(ProgramFolder() + "/" + kLanguagesFileName);
  return file.ReadString("Language", "Name", kDefaultLanguageName);
}

bool StandardTextsArePolish() { return LanguageName() == kDefaultLanguageName; }

}  // namespace velmora
