#pragma once
// When the "Korekty globalne" box means anything: the 1965 correction
// polynomials it switches belong to the built-in 1965 systems only. The main
// window enables the box while this holds and otherwise clears and disables
// it; the command-line tool ignores the switch otherwise. Systems that are not
// built-in take their corrections from their own "kor65" option instead.
#include <string>

namespace velmora {

// True when the source or the target is a built-in name that contains "1965".
bool GlobalCorrectionsApply(const std::string& sourceName, const std::string& targetName);

}  // namespace velmora
