#pragma once
// The language of the program: "Language"/"Name" of Languages.ini in the
// program's folder names it; for any name but "Polski" the language file
// "<Name>.lng" beside it gives the texts of the windows and the messages.
#include <string>
#include <vector>

class QObject;

namespace velmora {

inline constexpr const char* kLanguageFileExtension = ".lng";

// The language file of the chosen language; empty for Polish or when the
// file is missing.
std::string ChosenLanguageFile();

// Points the program-wide translator at the chosen language file.
void ApplyLanguageChoice();

// Translates the windows (no language file: nothing changes).
void TranslateWindows(const std::vector<QObject*>& windows);

}  // namespace velmora
