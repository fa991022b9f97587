#include "drawing/ElementDataStore.h"

#include <filesystem>
#include <mutex>

#include "drawing/BigTableStore.h"

namespace velmora {
namespace {

// The store read last: a drawing's elements are looked up one after another,
// so the file is read once while it stays unchanged.
struct CachedStore {
  std::string path;
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  std::optional<BigTableStore> store;
};

}  // namespace

std::string ElementDataStorePath(const std::string& designFile) { return designFile + ".zmb"; }

std::optional<std::string> ReadElementDataStore(const std::string& designFile, std::int64_t elementId) {
  static std::mutex guard;
  static CachedStore cached;
  const std::string path = ElementDataStorePath(designFile);
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  const std::lock_guard lock(guard);
  if (cached.path != path || cached.written != written || cached.size != size) {
    cached.store = BigTableStore::Open(path);
    cached.path = path;
    cached.written = written;
    cached.size = size;
  }
  if (!cached.store) return std::nullopt;
  return cached.store->Find(elementId);
}

}  // namespace velmora
