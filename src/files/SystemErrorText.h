#pragma once
// The reason of a failed system call in the user's language: the error number
// (errno) as a short Polish text, so a message never ends in an English tail.
#include <string>

namespace velmora {

// "plik już istnieje" for EEXIST and so on; an error without a text of its own
// gives "błąd systemu nr N".
std::string SystemErrorText(int errorNumber);

}  // namespace velmora
