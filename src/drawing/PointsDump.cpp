/*
 * Writes and reads the points dump. Writing formats coordinates with fixed decimals and a constant
 * level, and picks from a model's top-level entities the records that a dump kind asks for.
 * Reading splits a two-point-lines dump into field lists and pairs each line's first-vertex record
 * with the record after it, giving source and target control points.
 */
#include "drawing/PointsDump.h"

#include <optional>

#include "common/Fields.h"
#include "common/Numbers.h"
#include "drawing/DumpValues.h"

namespace velmora {
namespace {

// Every record the program writes carries this level, so ControlPointsFromLineDump sees one level
// for all of the program's own lines.
constexpr const char* kNoLevel = "0";

// Fields of a vertex record (1-based, as SplitFields counts them).
enum VertexField : int { kFieldIndex = 1, kFieldX = 2, kFieldY = 3, kFieldZ = 4, kFieldLevel = 5 };
// A record with fewer fields cannot hold an index, x, y and z, and is never taken as a line start.
constexpr int kLeastVertexFields = 4;

std::string Coordinates(const CadPoint3& p) {
  return FormatFixed(kPointsDumpDecimals, p.x) + " " + FormatFixed(kPointsDumpDecimals, p.y) + " " +
         FormatFixed(kPointsDumpDecimals, p.z);
}

bool KindIs(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

void WriteVertices(const CmPolylineEntity& line, std::string& out) {
  int index = 0;
  for (const CadPoint3& p : line.Vertices) out += PointsDumpVertex(index++, p) + "\n";
}

// A field past the end reads as an empty string, so a short record compares unequal instead of
// failing.
std::string Field(const std::vector<std::string>& fields, int n) {
  return n >= 1 && static_cast<std::size_t>(n) <= fields.size() ? fields[static_cast<std::size_t>(n - 1)] : std::string();
}

std::optional<std::int64_t> IndexOf(const std::vector<std::string>& fields) {
  return ParseDumpInteger(Field(fields, kFieldIndex));
}

}  // namespace

std::string PointsDumpVertex(int index, const CadPoint3& p) {
  return std::to_string(index) + " " + Coordinates(p) + " " + kNoLevel;
}

std::string PointsDumpPoint(const CadPoint3& p) { return Coordinates(p) + " " + kNoLevel; }

std::string PointsDumpOfModel(const CmEntities& model, int kind) {
  std::string out;
  for (const auto& item : model.Items) {
    const CmEntity& e = *item;
    switch (e.Kind()) {
      case CmKind::Symbol: {
        const auto& symbol = static_cast<const CmSymbolEntity&>(e);
        // A named symbol is written as a cell, for kinds 3 and 5. A symbol without a name is a
        // point element, for kinds 0 and 5.
        const bool named = !symbol.SymbolName.empty();
        if (named ? KindIs(kind, {kDumpCells, kDumpSinglePoints}) : KindIs(kind, {kDumpPointElements, kDumpSinglePoints}))
          out += PointsDumpPoint(symbol.Origin) + "\n";
        // Kind 3 follows the origin record with a line holding the cell name.
        if (named && kind == kDumpCells) out += symbol.SymbolName + "\n";
        break;
      }
      case CmKind::Text: {
        const auto& text = static_cast<const CmTextEntity&>(e);
        if (KindIs(kind, {kDumpTexts, kDumpSinglePoints})) out += PointsDumpPoint(text.Origin) + "\n";
        if (kind == kDumpTexts) out += text.TextString + "\n";
        break;
      }
      case CmKind::Circle:
      case CmKind::Arc:
        if (kind == kDumpSinglePoints) out += PointsDumpPoint(static_cast<const CmCircleEntity&>(e).Centre) + "\n";
        break;
      case CmKind::Polyline:
      case CmKind::Polyarc: {
        const auto& line = static_cast<const CmPolylineEntity&>(e);
        // Kind 1 writes every vertex of a two-vertex line; a line with any other vertex count
        // writes nothing.
        if (KindIs(kind, {kDumpLineVertices, kDumpAllVertices}) ||
            (kind == kDumpTwoPointLines && line.Vertices.size() == 2))
          WriteVertices(line, out);
        break;
      }
      // Groups are not entered, so their members write nothing.
      case CmKind::Group: break;
    }
  }
  return out;
}

std::vector<LineControlPoint> ControlPointsFromLineDump(std::string_view dumpText) {
  std::vector<std::vector<std::string>> records;
  while (!dumpText.empty()) {
    const std::size_t end = dumpText.find('\n');
    const std::string_view line = dumpText.substr(0, end);
    // A trailing "\n" ends the loop without an empty record, while a blank line inside the text
    // gives an empty field list.
    records.push_back(SplitFields(line, 0, kMaxFieldIndex));
    dumpText.remove_prefix(end == std::string_view::npos ? dumpText.size() : end + 1);
  }
  std::vector<LineControlPoint> points;
  if (records.empty()) return points;
  // The index of a line's first vertex: 0, or 1 on the MicroStation BASIC route.
  const std::int64_t first = IndexOf(records.front()).value_or(0);
  std::optional<std::string> level;  // of the last line's second vertex
  // The last match wins: with first index 1 and records "1 …", "2 … 7", "1 …", "2 … 9", the level
  // is "9".
  for (const auto& r : records)
    if (IndexOf(r) == first + 1) level = Field(r, kFieldLevel);
  if (!level) return points;
  // Stopping one short ensures that every start record has a following record to pair with.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    const auto& start = records[i];
    // Levels compare as text, so "7" and "07" count as different levels.
    if (static_cast<int>(start.size()) < kLeastVertexFields || Field(start, kFieldLevel) != *level ||
        IndexOf(start) != first)
      continue;
    const auto& end = records[i + 1];
    // The source comes from the start record and the target from the next record, each with X
    // taken from CAD y and Y from CAD x.
    points.push_back({static_cast<double>(ParseNumber(Field(start, kFieldY))),
                      static_cast<double>(ParseNumber(Field(start, kFieldX))),
                      static_cast<double>(ParseNumber(Field(end, kFieldY))),
                      static_cast<double>(ParseNumber(Field(end, kFieldX)))});
  }
  return points;
}

}  // namespace velmora
