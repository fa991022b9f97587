#pragma once
// Text values under key paths, standing in for the Windows registry. Two INI
// files hold them: the user's $XDG_CONFIG_HOME/Zelmat/registry.ini and the
// machine's <first of $XDG_CONFIG_DIRS, else /etc/xdg>/Zelmat/registry.ini.
// A key path ("SOFTWARE\Zelmat\Kadrix") is a section name; the value name is
// the key of the entry ("@" for the unnamed value). Reading looks in the user
// file first and then in the machine file, so the user's value wins; writing
// goes to the file of the root asked for.
#include <memory>
#include <string>

namespace velmora {

enum class RegistryRoot { CurrentUser, LocalMachine };

class Registry {
 public:
  virtual ~Registry() = default;
  // Empty text when the key or value is missing or empty.
  virtual std::string ReadString(RegistryRoot root, const std::string& keyPath,
                                 const std::string& valueName) = 0;
  // Creates the key when needed; false when the value could not be written.
  virtual bool WriteString(RegistryRoot root, const std::string& keyPath,
                           const std::string& valueName, const std::string& text) = 0;
};

// The two-file store described above.
class IniRegistry : public Registry {
 public:
  std::string ReadString(RegistryRoot root, const std::string& keyPath,
                         const std::string& valueName) override;
  bool WriteString(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                   const std::string& text) override;
  static std::string FilePath(RegistryRoot root);
};

// "\SOFTWARE\Zelmat\Kadrix\" and "SOFTWARE/Zelmat/Kadrix" both become
// "SOFTWARE\Zelmat\Kadrix".
std::string NormalizeRegistryKeyPath(const std::string& keyPath);

// The program-wide store (an IniRegistry unless replaced, e.g. by a test fake).
Registry& ProgramRegistry();
// Replaces the program-wide store; nullptr returns to the IniRegistry.
void SetProgramRegistry(std::shared_ptr<Registry> registry);

std::string ReadRegistryString(RegistryRoot root, const std::string& keyPath,
                               const std::string& valueName);
bool WriteRegistryString(RegistryRoot root, const std::string& keyPath,
                         const std::string& valueName, const std::string& text);

}  // namespace velmora
