#pragma once
// The standard folders of the user and of the machine, in their Linux places:
// application data under $XDG_CONFIG_HOME (or ~/.config), machine-wide data
// under the first folder of $XDG_CONFIG_DIRS (or /etc/xdg), documents under
// $XDG_DOCUMENTS_DIR (or ~/Documents), program files at the installation prefix.
#include <string>

namespace velmora {

enum class SpecialFolder {
  Documents,
  ApplicationData,
  LocalApplicationData,
  CommonApplicationData,
  ProgramFiles,
  CommonFiles,
  Windows,
  System,
};

// The folder's path without a trailing "/" (except for the root itself);
// empty when it is unknown (no HOME, or a folder with no Linux counterpart).
std::string GetSpecialFolder(SpecialFolder folder);

// The temporary folder ($TMPDIR, else /tmp) with a trailing "/".
std::string GetTempDir();

}  // namespace velmora
