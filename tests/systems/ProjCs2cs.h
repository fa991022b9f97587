#pragma once
// Runs PROJ's own command-line tool `cs2cs` on one point, as the reference the
// PROJ wrapper is checked against. Test helper only.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestFolders.h"

extern char** environ;

namespace velmora::test {

struct Cs2csPoint {
  double x = 0;  // cs2cs's first value: easting or longitude
  double y = 0;  // second value: northing or latitude
};

inline std::vector<std::string> SplitDefinition(const std::string& definition) {
  std::vector<std::string> items;
  std::istringstream stream(definition);
  std::string item;
  while (stream >> item) items.push_back(item);
  return items;
}

// `x`, `y` in cs2cs's order (easting/longitude first). Returns nothing when
// cs2cs is not installed, fails, or prints no numbers ("*" for a failed point).
inline std::optional<Cs2csPoint> RunCs2cs(const std::string& source, const std::string& target,
                                          double x, double y) {
  const auto folder = MakeScratchFolder("cs2cs");
  const auto input = folder / "in.txt";
  const auto output = folder / "out.txt";
  {
    std::ofstream file(input);
    char line[128];
    std::snprintf(line, sizeof line, "%.12f %.12f\n", x, y);
    file << line;
  }
  std::vector<std::string> args = {"cs2cs", "-f", "%.12f"};
  for (auto& item : SplitDefinition(source)) args.push_back(item);
  args.push_back("+to");
  for (auto& item : SplitDefinition(target)) args.push_back(item);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "cs2cs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  std::ifstream result(output);
  Cs2csPoint point;
  if (!(result >> point.x >> point.y)) return std::nullopt;
  return point;
}

}  // namespace velmora::test
