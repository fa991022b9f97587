#pragma once
// Where the running program lives. The settings file, the catalogue, the
// language list and the task template are found from here.
#include <string>

namespace velmora {

// Full path of the program file: the one set by SetProgramFilePath, else the
// target of /proc/self/exe (empty when that cannot be read).
std::string ProgramFilePath();

// Records the program file's path (process start, the CLI, tests). An empty
// path returns to /proc/self/exe.
void SetProgramFilePath(const std::string& path);

// The folder of the program file, without a trailing "/".
std::string ProgramFolder();

// The program file's name up to its extension ("velmora" for /opt/x/velmora.bin).
std::string ProgramBaseName();

}  // namespace velmora
