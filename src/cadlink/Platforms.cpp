/*
 * Maps platform codes to their names through a fixed table, searched linearly. The key and tab
 * lookups first test for MicroStation V8 with the XM version code, which has no row of its own. An
 * unknown code gives an empty key or tab name and "CAD" as its short and display name.
 */
#include "cadlink/Platforms.h"

#include <algorithm>

namespace velmora::cadlink {

namespace {

struct PlatformRow {
  int code;
  const char* keyName;
  const char* shortName;
  const char* displayName;
  const char* tabName;
};

// Codes 11 and 12 share the key ACAD, and 31 and 60 share a tab caption. Code 50's tab name is
// empty, so PlatformTabName returns empty for it.
constexpr std::array<PlatformRow, 10> kPlatforms{{
    {1, "USTN7", "MicroStation", "MicroStation 95/V7/SE/J", "MicroStation 95/SE/V7/J"},
    {2, "USTN", "MicroStation", "MicroStation V8/XM", "MicroStation V8"},
    {11, "ACAD", "AutoCAD", "AutoCAD R14", "AutoCAD"},
    {12, "ACAD", "AutoCAD", "AutoCAD/BricsCAD", "AutoCAD"},
    {21, "ICAD", "IntelliCAD", "IntelliCAD", "IntelliCAD"},
    {31, "TCAD", "TurboCAD", "TurboCAD", "TurboCAD, CorelDRAW"},
    {41, "DCAD", "DesignCAD", "DesignCAD", "DesignCAD"},
    {50, "ZMCAD", "CAD", "CAD", ""},
    {60, "CORD", "Corel DRAW", "Corel DRAW", "TurboCAD, CorelDRAW"},
    {70, "FREECAD", "FreeCAD", "FreeCAD", "FreeCAD"},
}};

const PlatformRow* Find(int code) {
  for (const PlatformRow& row : kPlatforms)
    if (row.code == code) return &row;
  return nullptr;
}

// Both values must match; V8 with any other version falls through to the USTN row.
bool IsXm(int code, int versionCode) {
  return code == kMicroStation8 && versionCode == kMicroStationXmVersion;
}

}  // namespace

QString PlatformKeyName(int code, int versionCode) {
  if (IsXm(code, versionCode)) return QStringLiteral("USTNXM");
  const PlatformRow* row = Find(code);
  return row ? QString::fromUtf8(row->keyName) : QString();
}

QString PlatformShortName(int code) {
  const PlatformRow* row = Find(code);
  return QString::fromUtf8(row ? row->shortName : "CAD");
}

QString PlatformDisplayName(int code) {
  const PlatformRow* row = Find(code);
  return QString::fromUtf8(row ? row->displayName : "CAD");
}

QString PlatformTabName(int code, int versionCode) {
  if (IsXm(code, versionCode)) return QStringLiteral("MicroStation XM");
  const PlatformRow* row = Find(code);
  return row ? QString::fromUtf8(row->tabName) : QString();
}

// Checks the separate supported list, not the table, so code 50 is reported unsupported although
// it has a row.
bool IsPlatformSupported(int code) {
  return std::find(kSupportedPlatforms.begin(), kSupportedPlatforms.end(), code) !=
         kSupportedPlatforms.end();
}

}  // namespace velmora::cadlink
