#pragma once
// The program's fixed identity texts.
#include <string>

namespace velmora {

// The application title before the main window exists.
inline constexpr const char* kApplicationTitle = "Velmora";
// Product title and build suffix; together the title of the main window.
inline constexpr const char* kProductTitle = "Velmora v1.3";
inline constexpr const char* kBuildSuffix = ".8";
// Names the update files.
inline constexpr const char* kProductCode = "velmora1";

// "Velmora v1.3.8": the application title once the main window exists.
inline std::string FullProductTitle() { return std::string(kProductTitle) + kBuildSuffix; }

}  // namespace velmora
