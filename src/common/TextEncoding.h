#pragma once
// Text read from files: UTF-8 when it is valid UTF-8, else Windows-1250 (the
// code page of Polish Windows, in which older files of the program are kept).
#include <string>
#include <string_view>

namespace velmora {

bool IsValidUtf8(std::string_view bytes);

// Windows-1250 bytes as UTF-8 (the five unassigned codes become U+FFFD).
std::string Windows1250ToUtf8(std::string_view bytes);

// File content as UTF-8: a leading UTF-8 byte-order mark is dropped; bytes that
// are not valid UTF-8 are read as Windows-1250.
std::string DecodeFileText(std::string_view bytes);

// The number of characters (code points) of UTF-8 text.
std::size_t Utf8Length(std::string_view text);

// The first `count` characters of UTF-8 text (never splits a character).
std::string Utf8Left(std::string_view text, std::size_t count);

}  // namespace velmora
