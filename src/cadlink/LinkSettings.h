#pragma once
// The link settings of the current platform, kept in the registry under
// SOFTWARE\Zelmat\<subKey> (main values) and SOFTWARE\Zelmat\<subKey>\<key
// name> (per-platform values). Reading takes the machine root, then the user's,
// so the user's value wins; writing goes to both and a failing write is ignored.
#include <QString>
#include <array>
#include <string>

namespace velmora::cadlink {

inline constexpr char kDefaultSubKey[] = "Kadrix";
inline constexpr char kTempSubKey[] = "Kadrix\\Temp";

struct LinkSettings {
  bool useAxAuto = true;          // "useaxauto": OLE Automation, else DDE
  int getComObjMode = 1;          // "dcGetComObjMode": CreateObject allowed for MicroStation
  bool useVbaMacro = true;        // "dcUseVbaMacro"
  bool preferVbaMacro = true;     // "dcPreferVbaMacro"
  bool lock = false;              // "dclock": stored only
  bool icadUseDxf = true;         // "icadUseDXF"
  bool icadTestRasterObjBug = false;
  bool icadOnlyTfw = false;       // "icadOnlyTFW"
  QString icadClassString = QStringLiteral("ICAD.Application");
  bool dcadEx17DisableMacros = true;
  bool useAutoSettings = true;     // "dcUseAutoSettings"
  bool autoDetectPlatform = true;  // "dcAutoDetectPlatform"
  std::array<int, 8> preferred{2, 1, 21, 12, 11, 41, 31, 60};  // "dcPlatform1".."dcPlatform8"

  bool operator==(const LinkSettings&) const = default;
};

// The defaults: DDE for MicroStation 95/V7 (code 1), OLE for every other code.
LinkSettings DefaultLinkSettings(int platform);

// "SOFTWARE\Zelmat\<subKey>" and, for a platform, "...\<key name>" (the main
// key itself when no platform is chosen).
std::string MainKeyPath(const std::string& subKey = kDefaultSubKey);
std::string PlatformKeyPath(int platform, int versionCode,
                            const std::string& subKey = kDefaultSubKey);

// Defaults, then every value found; MicroStation XM is always OLE.
LinkSettings LoadLinkSettings(int platform, int versionCode,
                              const std::string& subKey = kDefaultSubKey);
// Writes "dclock", the values the platform's key holds, then the main values.
void SaveLinkSettings(const LinkSettings& settings, int platform, int versionCode,
                      const std::string& subKey = kDefaultSubKey);

}  // namespace velmora::cadlink
