/*
 * Finds the program file's path, from an override or else from the /proc/self/exe link, and
 * derives its folder and its stem from that path.
 */
#include "common/ProgramPaths.h"

#include <filesystem>
#include <system_error>

namespace velmora {
namespace {
// A function-local static exists before its first use, whatever the order in which static objects
// are initialized.
std::string& OverridePath() {
  static std::string path;
  return path;
}
}  // namespace

std::string ProgramFilePath() {
  if (!OverridePath().empty()) return OverridePath();
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

void SetProgramFilePath(const std::string& path) { OverridePath() = path; }

std::string ProgramFolder() {
  return std::filesystem::path(ProgramFilePath()).parent_path().string();
}

std::string ProgramBaseName() {
  return std::filesystem::path(ProgramFilePath()).stem().string();
}

}  // namespace velmora
