#pragma once
// The MicroStation BASIC macro of the element dump (MicroStation before
// version 10): it prints the elements of a scope, with their components, as
// the records the element dump reader reads (drawing/ElementDump.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ElementDumpMacroRequest {
  int platform = 1;      // 1 MicroStation 95/SE/V7/J, 2 V8 and XM (level names and codes)
  int scope = 0;         // 0 all, 1 selection or fence, 3 one picked element, 4 one by file position
  std::string dumpPath;  // the dump the macro writes
  std::string pickedPointPath;  // scope 3: the picked point's x, y and z, one a line
  std::string prompt;           // scope 3
  std::string referenceFile;    // scope 0: a reference file's number; empty = the design file
  std::int64_t filePosition = 0;  // scope 4
};

// The MicroStation element types and the names the macro prints for them.
struct ElementTypeName {
  int type;
  const char* name;
};
extern const std::vector<ElementTypeName> kElementTypeNames;

// The macro's lines.
std::vector<std::string> BuildElementDumpMacro(const ElementDumpMacroRequest& request);

}  // namespace velmora
