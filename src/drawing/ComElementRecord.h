#pragma once
// Records of the element dump that the program writes itself while it walks
// MicroStation's object model (version 10 and later): the same record
// structure as the BASIC macro's (drawing/ElementDump.h reads both), with
// "TypeName" always "?", "Props" always 0 and the element ID after "FilePos".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drawing/CadPoint3.h"

namespace velmora {

// What the object model told of one element.
struct ComElement {
  int type = 0;  // MicroStation's element type
  // Read only when the dump is post-processed.
  std::string id;  // element ID, decimal
  std::string levelName;
  std::int32_t color = 0;
  std::int32_t weight = 0;
  std::string style;  // empty: the solid style, written "0"
  bool complex = false;
  std::string xdata;  // the program's attached data; empty: none
  // Cells
  std::string cellName;
  // Cells, texts, arcs and ellipses: the rotation matrix row by row.
  std::optional<std::array<double, 9>> rotation;
  std::optional<CadPoint3> origin;  // insertion point, centre of arcs and ellipses
  std::optional<CadPoint3> start, end;
  std::optional<std::vector<CadPoint3>> vertices;
  // Texts; sizes in master units; a justification of 101 or more already
  // replaced by the classic number (DeriveClassicJustification).
  std::string text;
  double characterWidth = 0, characterHeight = 0;
  std::int32_t font = 0;
  std::string fontName;
  std::int32_t justification = 0;
  // Arcs and ellipses
  double primaryAxis = 0, secondaryAxis = 0, startAngle = 0, sweepAngle = 0;
  std::vector<ComElement> components;  // of a complex element
};

// The type number the dump gives an element type: the type itself when it is
// one the dump knows, 255 for any other.
int DumpTypeNumber(int type);

// The element's rotation in the dump's sense: atan2(m22, m21) - pi/2.
double DumpRotation(const std::array<double, 9>& matrix);

// Appends the record of `element` at nesting `level` (its components nested
// one deeper). `postProcessing`: identities, symbology, attached data, text
// sizes and arc geometry are written too.
void AppendComElementRecord(std::string& out, const ComElement& element, int level, bool postProcessing);

}  // namespace velmora
