/*
 * Turns the chosen language name into a language file in the program folder and hands it to the
 * program-wide translator, which then translates the windows.
 */
#include "app/LanguageChoice.h"

#include <filesystem>

#include "common/Language.h"
#include "common/ProgramPaths.h"
#include "platform/ComponentTranslation.h"

namespace velmora {

std::string ChosenLanguageFile() {
  const std::string name = LanguageName();
  // Polish, the default, needs no file, and an empty name falls back to it.
  if (name.empty() || name == kDefaultLanguageName) return {};
  const std::filesystem::path file =
      std::filesystem::path(ProgramFolder()) / (name + kLanguageFileExtension);
  std::error_code ec;
  // A missing file, or a path that is not a regular file, gives an empty string, so the windows
  // stay untranslated.
  return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

void ApplyLanguageChoice() { Language().LanguageFile = ChosenLanguageFile(); }

void TranslateWindows(const std::vector<QObject*>& windows) {
  if (Language().LanguageFile.empty()) return;
  TranslateComponents(Language(), windows);
}

}  // namespace velmora
