#pragma once
// Starting another program, or opening a document or a web address with the
// user's default application. Never through a shell: the file and every
// argument are handed over as they are.
#include <string>
#include <vector>

namespace velmora {

// An executable file (or a program found on PATH when named without a
// folder) is started detached with `arguments` in `folder` (the
// current folder when empty). Anything else (a document, "https://..." or
// "mailto:...") is opened with xdg-open, the file as its only argument.
// False when nothing could be started.
bool RunProgram(const std::string& file, const std::vector<std::string>& arguments = {},
                const std::string& folder = {});

}  // namespace velmora
