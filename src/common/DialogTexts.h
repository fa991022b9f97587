#pragma once
// The Polish texts of the standard message boxes: the default captions of the
// boxes core code shows through UserDialogs, and the replacements of the
// platform's standard captions and buttons used when the language is "Polski".
#include <span>
#include <string>

#include "common/UserDialogs.h"

namespace velmora {

// "Informacja", "Ostrzeżenie", "Błąd" or "Pytanie".
std::string DefaultCaption(MessageIcon icon);

// `caption` when it is not empty, else the default caption of the icon.
std::string CaptionOrDefault(const std::string& caption, MessageIcon icon);

struct StandardText {
  const char* platform;  // the platform's own text, e.g. "&Yes"
  const char* polish;    // its Polish replacement, e.g. "&Tak"
};

// Standard captions and buttons with their Polish replacements.
std::span<const StandardText> PolishStandardTexts();

// The Polish replacement of a standard text, or the text itself.
std::string PolishStandardText(const std::string& platformText);

}  // namespace velmora
