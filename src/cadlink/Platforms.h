#pragma once
// The CAD platforms the link knows: numeric codes with their registry key
// names, short names (messages) and display names (lists, dialogs).
#include <QString>
#include <array>

namespace velmora::cadlink {

// Platform codes; 0 = none chosen yet.
enum PlatformCode : int {
  kNoPlatform = 0,
  kMicroStation7 = 1,
  kMicroStation8 = 2,
  kAutoCadR14 = 11,
  kAutoCad = 12,
  kIntelliCad = 21,
  kTurboCad = 31,
  kDesignCad = 41,
  kZmCad = 50,  // has a key name but is never offered
  kCorelDraw = 60,
  kFreeCad = 70,  // FreeCAD with the add-on "Velmora Link"
};

// MicroStation XM: the version code that selects the key "USTNXM".
inline constexpr int kMicroStationXmVersion = 201;

// Supported platforms, in the order lists show them.
inline constexpr std::array<int, 9> kSupportedPlatforms{1, 2, 12, 11, 21, 31, 41, 60, 70};

QString PlatformKeyName(int code, int versionCode = 0);  // "" for an unknown code
QString PlatformShortName(int code);                     // "CAD" for an unknown code
QString PlatformDisplayName(int code);                   // "CAD" for an unknown code
// The settings dialog's tab caption; empty when the platform has no tab.
QString PlatformTabName(int code, int versionCode = 0);
bool IsPlatformSupported(int code);

}  // namespace velmora::cadlink
