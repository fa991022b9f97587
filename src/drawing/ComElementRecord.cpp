/*
 * Writes one element, and recursively its components, as a record of key lines, each followed by
 * one line per value, between StartElement and EndElement lines that both carry the nesting level.
 * Which keys appear depends on the type number from DumpTypeNumber and on postProcessing, and
 * optional fields are written only when set. Numbers go through to_chars and texts through Line,
 * so every value occupies exactly one line.
 */
#include "drawing/ComElementRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace velmora {
namespace {

// The element types the dump names by their own number.
constexpr std::array<std::pair<int, int>, 10> kKnownTypeRanges{{
    {1, 19}, {21, 28}, {33, 39}, {44, 44}, {66, 66}, {87, 88}, {90, 91}, {95, 103}, {105, 105}, {108, 111},
}};
constexpr int kTypeNotKnown = 255;
// This check comes before the range search because the range {108, 111} would otherwise return 109
// as known.
constexpr int kNotKnownInRange = 109;  // 108, 110 and 111 are known, 109 is not

constexpr int kCell = 2, kLine = 3, kLineString = 4, kShape = 6, kTextNode = 7, kCurve = 11, kComplexString = 12;
constexpr int kEllipse = 15, kArc = 16, kText = 17, kPointString = 22, kMultiLine = 27, kSharedCellDefinition = 34;
constexpr int kSharedCell = 35, kTag = 37;

bool OneOf(int type, std::initializer_list<int> types) { return std::find(types.begin(), types.end(), type) != types.end(); }

// One value line: line breaks inside a text would end it early.
void Line(std::string& out, std::string_view text) {
  // Carriage returns and line feeds become spaces, so a multi-line text still takes a single value
  // line.
  for (char c : text) out += c == '\r' || c == '\n' ? ' ' : c;
  out += '\n';
}

void Number(std::string& out, double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // If to_chars fails, nothing is appended before the newline, leaving an empty value line so
  // later keys stay in place.
  out.append(buffer, error == std::errc() ? end : buffer);
  out += '\n';
}

void Integer(std::string& out, long long value) { Line(out, std::to_string(value)); }

void Key(std::string& out, const char* key) { Line(out, key); }

void PointLines(std::string& out, const char* key, const CadPoint3& p) {
  Key(out, key);
  Number(out, p.x);
  Number(out, p.y);
  Number(out, p.z);
}

void RotationBlock(std::string& out, const std::array<double, 9>& m) {
  Key(out, "RotationMatrix");
  for (double value : m) Number(out, value);
  Key(out, "Rotation");
  Number(out, DumpRotation(m));
}

}  // namespace

int DumpTypeNumber(int type) {
  if (type == kNotKnownInRange) return kTypeNotKnown;
  for (const auto& [first, last] : kKnownTypeRanges)
    if (type >= first && type <= last) return type;
  return kTypeNotKnown;
}

// With the identity matrix, m[3] = 0 and m[4] = 1, so atan2(1, 0) = pi/2 and the rotation is 0.
double DumpRotation(const std::array<double, 9>& m) { return std::atan2(m[4], m[3]) - std::numbers::pi / 2; }

void AppendComElementRecord(std::string& out, const ComElement& e, int level, bool postProcessing) {
  // An unknown type becomes 255, which none of the type lists below contain, so such an element
  // gets only its header, its post-processing fields and its components.
  const int type = DumpTypeNumber(e.type);
  Key(out, "StartElement");
  Integer(out, level);
  Key(out, "Type");
  Integer(out, type);
  Key(out, "TypeName");
  Line(out, "?");
  Key(out, "Props");
  Integer(out, 0);
  if (postProcessing) {
    Key(out, "FilePos");
    Line(out, e.id);
    Key(out, "LevelName");
    Line(out, e.levelName);
    Key(out, "Color");
    Integer(out, e.color);
    Key(out, "Wt");
    Integer(out, e.weight);
    Key(out, "Style");
    // An empty style is written as "0".
    Line(out, e.style.empty() ? "0" : e.style);
    Key(out, "Cplx");
    Integer(out, e.complex ? 1 : 0);
    // The XData key is written only when data is attached.
    if (!e.xdata.empty()) {
      Key(out, "XData");
      Line(out, e.xdata);
    }
  }
  if (type == kCell || type == kSharedCell) {
    Key(out, "CellName");
    Line(out, e.cellName);
    if (e.rotation) RotationBlock(out, *e.rotation);
  }
  // Origin is written only when it is set and only for the listed types.
  if (e.origin && OneOf(type, {kCell, kLine, kTextNode, kText, kSharedCellDefinition, kSharedCell, kTag, kEllipse, kArc}))
    PointLines(out, "Origin", *e.origin);
  if (OneOf(type, {kLine, kCurve, kComplexString, kArc, kMultiLine})) {
    if (e.start) PointLines(out, "StartPoint", *e.start);
    if (e.end) PointLines(out, "EndPoint", *e.end);
  }
  // PtCount comes before the vertices, so a reader knows how many Vertex keys follow.
  if (e.vertices && OneOf(type, {kLine, kLineString, kShape, kCurve, kPointString})) {
    Key(out, "PtCount");
    Integer(out, static_cast<long long>(e.vertices->size()));
    for (const CadPoint3& v : *e.vertices) PointLines(out, "Vertex", v);
  }
  if (type == kText) {
    if (!e.text.empty()) {
      Key(out, "String");
      Line(out, e.text);
    }
    if (postProcessing) {
      Key(out, "ChWidth");
      Number(out, e.characterWidth);
      Key(out, "ChHeight");
      Number(out, e.characterHeight);
      Key(out, "Font");
      Integer(out, e.font);
      Key(out, "FontName");
      Line(out, e.fontName);
      Key(out, "Justification");
      Integer(out, e.justification);
      // The text's rotation, as the BASIC macro writes it after the text keys.
      if (e.rotation) RotationBlock(out, *e.rotation);
    }
  }
  if (postProcessing && (type == kArc || type == kEllipse)) {
    Key(out, "PrimaryAxis");
    Number(out, e.primaryAxis);
    Key(out, "SecondaryAxis");
    Number(out, e.secondaryAxis);
    if (type == kArc) {
      Key(out, "StartAngle");
      Number(out, e.startAngle);
      Key(out, "SweepAngle");
      Number(out, e.sweepAngle);
    }
    if (e.rotation) RotationBlock(out, *e.rotation);
  }
  // Components come before this element's EndElement, one level deeper, so a reader sees them
  // nested inside it; EndElement repeats the level given to StartElement.
  for (const ComElement& component : e.components) AppendComElementRecord(out, component, level + 1, postProcessing);
  Key(out, "EndElement");
  Integer(out, level);
}

}  // namespace velmora
