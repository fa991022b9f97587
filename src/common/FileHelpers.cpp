#include "common/FileHelpers.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace velmora {

namespace fs = std::filesystem;

bool CopyFileTo(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return !ec;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  return !ec && fs::exists(target, ec);
}

bool WriteTextFile(const std::string& text, const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  const std::string companion = path + ".~" + std::to_string(::getpid());
  {
    std::ofstream out(companion, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      fs::remove(companion, ec);
      return false;
    }
  }
  fs::rename(companion, path, ec);
  if (ec) {
    fs::remove(companion, ec);
    return false;
  }
  return true;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace velmora
