/*
 * Holds a fixed table of the simulated products, one entry per platform code, built once on first
 * use. FindPlatform looks a code up in it, and PlatformCodes lists every code in table order.
 */
#include "Platforms.h"

namespace cadsim {
namespace {

// Because the table is a function-local static, it is built on the first call and its entries stay
// at fixed addresses. Pointers returned by FindPlatform therefore remain valid for the program's
// life.
const std::vector<SimPlatform>& Table() {
  static const std::vector<SimPlatform> table{
      {1, "MicroStation", "07.01.05.03", "MicroStation", "MstnTop",
       {"MicroStation.Application"}, "Ustn"},
      {2, "MicroStation", "08.11.09.578", "MicroStation V8", "MstnTop",
       {"MicroStationDGN.Application"}, "Ustn"},
      {11, "AutoCAD", "14.01", "AutoCAD R14", "AutoCAD", {"AutoCAD.Application.14"},
       "AutoCAD.R14.DDE"},
      {12, "AutoCAD", "24.1s (LMS Tech)", "AutoCAD 2021", "AutoCAD", {"AutoCAD.Application"},
       "AutoCAD.R24.DDE"},
      {21, "IntelliCAD", "10.1", "IntelliCAD", "IntelliCADApplicationWindow",
       {"ICAD.Application"}, ""},
      {31, "TurboCAD", "21.0", "TurboCAD", "TurboCAD", {"TurboCAD.Application"}, ""},
      {41, "DesignCAD", "25.0", "DesignCAD", "DesignCAD3DMAX16", {"DesignCAD.Application"}, ""},
      {60, "CorelDRAW", "15.0", "CorelDRAW", "CorelDRAW", {"CorelDRAW.Application"}, ""},
  };
  return table;
}

}  // namespace

// A linear search that returns the first entry with the code. With the codes 1, 2, 11, 12, 21, 31,
// 41 and 60, a code of 3 gives nullptr.
const SimPlatform* FindPlatform(int code) {
  for (const SimPlatform& p : Table()) {
    if (p.code == code) return &p;
  }
  return nullptr;
}

std::vector<int> PlatformCodes() {
  std::vector<int> codes;
  for (const SimPlatform& p : Table()) codes.push_back(p.code);
  return codes;
}

}  // namespace cadsim
