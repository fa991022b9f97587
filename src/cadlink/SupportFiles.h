#pragma once
// The link's support files (VBA projects, loader macros, the command-cancelling
// program), searched in the program's folder and the shared Zelmat folder.
#include <string>

namespace velmora::cadlink {

// The first existing path of: <program folder>/Kadrix/<name>, <program
// folder>/<name>, <parent of the program folder>/Kadrix/<name>, <common files
// folder>/Zelmat Shared/Kadrix/<name>; empty when none exists.
std::string FindKadrixFile(const std::string& fileName);

}  // namespace velmora::cadlink
