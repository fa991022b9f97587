#pragma once
// The MicroStation BASIC macro of the points dump (MicroStation before
// version 10): it walks the selection set or fence (scope 1) or the whole
// design file and prints the records of one element kind, numbers as BASIC
// prints them, the element's level number last.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The macro's lines; `dumpPath` is the file it writes.
std::vector<std::string> BuildPointsDumpMacro(int kind, int scope, std::string_view dumpPath);

}  // namespace velmora
