#include "common/CaseFolding.h"

#include <array>

namespace velmora {
namespace {

// A range of upper-case letters whose lower case lies a fixed distance away
// (every letter, or every second one where upper and lower alternate).
struct CaseRange {
  char32_t first;
  char32_t last;
  int step;      // 1: every code point; 2: every second one from `first`
  int distance;  // lower case = upper case + distance
};

// Unicode Character Database, UnicodeData.txt field 13 (simple lower-case
// mapping), for the blocks named in CaseFolding.h.
constexpr std::array kCaseRanges = {
    CaseRange{0x0041, 0x005A, 1, 0x20},   // A-Z
    CaseRange{0x00C0, 0x00D6, 1, 0x20},   // À-Ö
    CaseRange{0x00D8, 0x00DE, 1, 0x20},   // Ø-Þ
    CaseRange{0x0100, 0x012E, 2, 1},      // Ā-Į
    CaseRange{0x0132, 0x0136, 2, 1},      // Ĳ-Ķ
    CaseRange{0x0139, 0x0147, 2, 1},      // Ĺ-Ň (Ł 0x0141)
    CaseRange{0x014A, 0x0176, 2, 1},      // Ŋ-Ŷ (Ś 0x015A)
    CaseRange{0x0179, 0x017D, 2, 1},      // Ź-Ž (Ż 0x017B)
    CaseRange{0x0391, 0x03A1, 1, 0x20},   // Α-Ρ
    CaseRange{0x03A3, 0x03AB, 1, 0x20},   // Σ-Ϋ
    CaseRange{0x0400, 0x040F, 1, 0x50},   // Ѐ-Џ
    CaseRange{0x0410, 0x042F, 1, 0x20},   // А-Я
};
constexpr char32_t kCapitalYWithDiaeresis = 0x0178;
constexpr char32_t kSmallYWithDiaeresis = 0x00FF;
constexpr char32_t kCapitalIWithDot = 0x0130;

// One UTF-8 sequence at `at`: its code point and length; length 0 when the
// bytes there are not a valid sequence.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
         : lead >= 0xF0 && lead < 0xF5                   ? 4
                                                         : 0;
  if (length == 0 || at + length > text.size()) {
    length = 0;
    return 0;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      length = 0;
      return 0;
    }
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t LowerCaseCodePoint(char32_t c) {
  if (c == kCapitalYWithDiaeresis) return kSmallYWithDiaeresis;
  if (c == kCapitalIWithDot) return U'i';
  for (const CaseRange& r : kCaseRanges) {
    if (c >= r.first && c <= r.last && (c - r.first) % static_cast<char32_t>(r.step) == 0)
      return c + static_cast<char32_t>(r.distance);
  }
  return c;
}

std::string LowerCaseUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    const char32_t c = DecodeAt(text, at, length);
    if (length == 0) {
      out += text[at++];
      continue;
    }
    AppendUtf8(LowerCaseCodePoint(c), out);
    at += length;
  }
  return out;
}

}  // namespace velmora
