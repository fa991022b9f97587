#pragma once
// Letter case of UTF-8 text without a toolkit: the simple lower-case mapping of
// the Unicode blocks the program's names and keys are written in (Basic Latin,
// Latin-1, Latin Extended-A with every Polish letter, Greek, Cyrillic). Other
// characters are compared as they are.
#include <string>
#include <string_view>

namespace velmora {

// The simple lower-case form of one code point (itself when it has none here).
char32_t LowerCaseCodePoint(char32_t c);

// UTF-8 text with every letter in lower case; bytes that are not valid UTF-8
// are kept as they are.
std::string LowerCaseUtf8(std::string_view text);

}  // namespace velmora
