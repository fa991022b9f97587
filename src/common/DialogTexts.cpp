/*
 * Supplies Polish texts for message boxes: a default caption for each icon, and a table that pairs
 * the platform toolkit's standard captions and button labels with Polish ones, looked up by exact
 * match.
 */
#include "common/DialogTexts.h"

#include <array>

namespace velmora {
namespace {

constexpr std::array kStandardTexts = {
    StandardText{"Warning", "Ostrzeżenie"},
    StandardText{"Error", "Błąd"},
    StandardText{"Information", "Informacja"},
    StandardText{"Confirm", "Pytanie"},
    StandardText{"&Yes", "&Tak"},
    StandardText{"&No", "&Nie"},
    StandardText{"OK", "&OK"},
    StandardText{"Cancel", "&Anuluj"},
    StandardText{"&Help", "&Pomoc"},
    StandardText{"No help available", "Pomoc niedostępna"},
    StandardText{"Help", "Pomoc"},
    StandardText{"&Abort", "Pr&zerwij"},
    StandardText{"&Retry", "Powtó&rz"},
    StandardText{"&Ignore", "&Ignoruj"},
    StandardText{"&All", "&Wszystko"},
    StandardText{"N&o to All", "N&ie wszyst."},
    StandardText{"Yes to &All", "&Tak wszyst."},
};

}  // namespace

std::string DefaultCaption(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return "Informacja";
    case MessageIcon::Warning: return "Ostrzeżenie";
    case MessageIcon::Error: return "Błąd";
    case MessageIcon::Question: return "Pytanie";
  }
  // Reached for an icon value the switch does not list, which gives an empty caption.
  return {};
}

std::string CaptionOrDefault(const std::string& caption, MessageIcon icon) {
  return caption.empty() ? DefaultCaption(icon) : caption;
}

std::span<const StandardText> PolishStandardTexts() { return kStandardTexts; }

// A text with no exact match in the table comes back unchanged. This includes a text that differs
// only in case or in its ampersand mark.
std::string PolishStandardText(const std::string& platformText) {
  for (const auto& t : kStandardTexts)
    if (platformText == t.platform) return t.polish;
  return platformText;
}

}  // namespace velmora
