#include "cadlink/SupportFiles.h"

#include <filesystem>
#include <vector>

#include "common/ProgramPaths.h"
#include "common/SpecialFolders.h"

namespace velmora::cadlink {

std::string FindKadrixFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  if (fileName.empty()) return {};
  const fs::path folder = ProgramFolder();
  std::vector<fs::path> candidates{folder / "Kadrix" / fileName, folder / fileName,
                                   folder.parent_path() / "Kadrix" / fileName};
  const std::string common = GetSpecialFolder(SpecialFolder::CommonFiles);
  if (!common.empty()) candidates.push_back(fs::path(common) / "Zelmat Shared" / "Kadrix" / fileName);
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

}  // namespace velmora::cadlink
