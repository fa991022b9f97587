#include "support/TestFolders.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace velmora::test {
namespace {
fs::path g_root;
// Atomic so concurrent calls still get distinct suffixes: hint "db" gives db-1, then db-2.
std::atomic<int> g_counter{0};

void SetEnv(const char* name, const fs::path& value) {
  // The folder is created before the variable is set, so code that reads the variable finds it
  // existing.
  fs::create_directories(value);
  ::setenv(name, value.c_str(), 1);
}
}  // namespace

const fs::path& SandboxRoot() { return g_root; }

fs::path MakeScratchFolder(const std::string& hint) {
  fs::path p = g_root / "scratch" / (hint + "-" + std::to_string(++g_counter));
  // Ensures the returned folder is empty even when a folder of that name already exists.
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

fs::path WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write test file " + path.string());
  return path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // For a missing file the inserted buffer yields nothing, so the result is an empty string.
  s << in.rdbuf();
  return s.str();
}

// Builds a fresh per-process root with mkdtemp and points HOME, the XDG folders and TMPDIR inside
// it through setenv. Until this runs g_root is empty, so MakeScratchFolder paths would be
// relative.
void SetUpSandbox() {
  const char* base = std::getenv("VELMORA_TEST_SANDBOX_BASE");
  fs::path parent = base ? fs::path(base) : fs::temp_directory_path();
  std::string templ = (parent / "velmora-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why it gets the string's writable buffer.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  g_root = templ;
  SetEnv("HOME", g_root / "home");
  SetEnv("XDG_CONFIG_HOME", g_root / "home" / ".config");
  SetEnv("XDG_CONFIG_DIRS", g_root / "etc-xdg");
  SetEnv("XDG_DOCUMENTS_DIR", g_root / "home" / "Documents");
  SetEnv("TMPDIR", g_root / "tmp");
  // The CAD link's sockets and exchange files: never the user's own runtime folder.
  const fs::path runtime = g_root / "run";
  ::mkdir(runtime.c_str(), 0700);
  // mkdir above runs first so the folder gets mode 0700; create_directories in SetEnv then finds
  // it existing.
  SetEnv("XDG_RUNTIME_DIR", runtime);
}

void TearDownSandbox() {
  std::error_code ec;
  // The error_code overload keeps teardown from throwing; the empty check skips removal when setup
  // never ran.
  if (!g_root.empty() && !std::getenv("VELMORA_KEEP_SANDBOX")) fs::remove_all(g_root, ec);
}

}  // namespace velmora::test
