/*
 * Carries out the database-link commands over TCoordTable and the library functions. The formats
 * step and each reload find the library through the given locator, or LocatePointLibrary when it
 * is empty. ShowPointDatabase asks the link for the library path at call time and looks for the
 * program in that folder.
 */
#include "pointdb/PointDatabaseLink.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/RunProgram.h"

namespace velmora {
namespace {

constexpr const char* kCadPlatformOption = "/cad:";

bool IsExecutable(const std::filesystem::path& path) {
  std::error_code ec;
  // Both a regular file and execute permission are required. A filesystem error counts as not a
  // file.
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

PointFormatsResult PointDatabaseFormats(const TCoordTable::LibraryLocator& locateLibrary) {
  return ReadPointFormats(locateLibrary ? locateLibrary() : LocatePointLibrary());
}

StepResult AttachPointDatabase(std::unique_ptr<TCoordTable>& link, const std::string& fileName,
                               const TCoordTable::LibraryLocator& locateLibrary) {
  // An existing link is reused, and its original locator is kept. The locateLibrary given on a
  // later attach is then not used.
  if (!link) link = std::make_unique<TCoordTable>(locateLibrary);
  link->SetFileName(fileName);
  return link->ReloadPoints();
}

bool ShowPointDatabase(const TCoordTable& link, int cadPlatform, const ProcessStarter& start) {
  const std::string library = link.LibraryPath();
  if (library.empty()) return false;
  const std::filesystem::path folder = std::filesystem::path(library).parent_path();
  const std::filesystem::path program = folder / kPointDatabaseProgramName;
  if (!IsExecutable(program)) return false;
  std::vector<std::string> arguments{link.FileName()};
  // For example, cadPlatform 3 adds the argument "/cad:3" after the file name.
  if (cadPlatform != 0) arguments.push_back(kCadPlatformOption + std::to_string(cadPlatform));
  // A supplied starter replaces RunProgram, and its result is returned unchanged.
  if (start) return start(program.string(), arguments, folder.string());
  return RunProgram(program.string(), arguments, folder.string());
}

}  // namespace velmora
