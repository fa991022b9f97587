#pragma once
// A fresh folder per test process: the home, configuration, machine-wide
// configuration and temporary folders of every test point inside it, so no
// test ever reads or writes the real user's files.
#include <filesystem>
#include <string>

namespace velmora::test {

// The root of this process's fresh folder (created by the test main).
const std::filesystem::path& SandboxRoot();

// A new, empty sub-folder of the sandbox with a unique name.
std::filesystem::path MakeScratchFolder(const std::string& hint = "scratch");

// Writes bytes to a file, creating parent folders; returns the path.
std::filesystem::path WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Reads a whole file as bytes (empty when missing).
std::string ReadFile(const std::filesystem::path& path);

// Points HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DOCUMENTS_DIR and TMPDIR into a
// fresh sandbox. Called once by the test main before any test runs.
void SetUpSandbox();
void TearDownSandbox();

}  // namespace velmora::test
