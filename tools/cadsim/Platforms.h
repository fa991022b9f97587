#pragma once
// The CAD products the simulator plays, by the link's platform code: the window
// title and X11 class the link looks for, the programmatic identifiers of its
// automation objects, its DDE service, and what its application object says of
// itself (Name, Version).
#include <string>
#include <vector>

namespace cadsim {

struct SimPlatform {
  int code;
  std::string product;      // App.Name
  std::string version;      // App.Version
  std::string titlePrefix;  // the window title is this, " - [", the drawing name, "]"
  std::string windowClass;  // X11 WM_CLASS class
  std::vector<std::string> progIds;
  std::string ddeService;   // empty: none
};

// Nullptr for a code the simulator does not play.
const SimPlatform* FindPlatform(int code);
std::vector<int> PlatformCodes();

}  // namespace cadsim
