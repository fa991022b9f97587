/*
 * Transforms a drawing in a CAD program reached only through LISP. TransformByLispWalk has the
 * program run a dump that writes every entity's group pairs to an exchange file.
 * ReadDumpedEntities splits that text into entities. LispWalkText turns each one into LISP: a
 * ZM_PUT call with the transformed point groups for vertex entities, or move/rotate/scale text for
 * the rest. That LISP runs once, after ZM_PUT's definition and with command echo off. Nothing runs
 * when the walk aborted or produced no text. The dump file is removed before the dump and again at
 * the end.
 */
#include "cadtransform/LispWalk.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/DrawingReaders.h"
#include "cadlink/LispRoutines.h"
#include "cadlink/ScriptStrings.h"
#include "cadtransform/LispMotion.h"
#include "common/ExchangeFolder.h"
#include "common/Numbers.h"
#include "drawing/EntityRules.h"
#include "drawing/LispDump.h"

namespace velmora::cadtransform {
namespace {

// The abort test runs every this many entities.
constexpr int kAbortTestInterval = 100;
// Decimals of each coordinate written into ZM_PUT.
constexpr int kPointDecimals = 6;
// The dump's group -1 opens a new entity in ReadDumpedEntities.
constexpr int kEntityNameGroup = -1;
constexpr int kTypeGroup = 0;
constexpr int kHandleGroup = 5;
constexpr int kSpaceGroup = 67;  // 1: paper space
constexpr int kFirstPointGroup = 10;
constexpr int kSecondPointGroup = 11;
constexpr int kRotationGroup = 50;  // radians, as entget gives it

// Entities whose points are each transformed, and which of their groups are points.
struct VertexKind {
  std::string_view type;
  std::array<int, 4> groups;  // 0 = none
};
// Only these group codes are rewritten for each type. POLYLINE itself is passed over, so its
// points come through its VERTEX entities.
constexpr std::array<VertexKind, 8> kVertexKinds{{
    {"LINE", {10, 11, 0, 0}},
    {"LWPOLYLINE", {10, 0, 0, 0}},
    {"VERTEX", {10, 0, 0, 0}},
    {"POINT", {10, 0, 0, 0}},
    {"3DFACE", {10, 11, 12, 13}},
    {"SOLID", {10, 11, 12, 13}},
    {"TRACE", {10, 11, 12, 13}},
    {"SPLINE", {10, 11, 0, 0}},
}};

// Parts of other entities that move with them, and entities of no place.
constexpr std::array<std::string_view, 5> kPassedOver{"ATTRIB", "SEQEND", "POLYLINE", "VIEWPORT",
                                                      "ENDBLK"};

// A linear search; nullptr sends the entity to the rigid path.
const VertexKind* VertexKindOf(std::string_view type) {
  for (const VertexKind& kind : kVertexKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// Any type not named here, such as CIRCLE or ARC, is Generic.
WalkEntityKind RigidKindOf(std::string_view type) {
  if (type == "TEXT" || type == "MTEXT" || type == "ATTDEF") return WalkEntityKind::Text;
  if (type == "INSERT") return WalkEntityKind::Block;
  if (type == "IMAGE") return WalkEntityKind::Image;
  return WalkEntityKind::Generic;
}

// "(x y z)" or "(x y)".
std::optional<CadPoint3> PointOf(std::string_view text) {
  // The parentheses are stripped and the rest is split on whitespace. "(1.5 2.5)" gives z 0; any
  // other count of parts gives nothing.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
  std::istringstream in{std::string(text.substr(1, text.size() - 2))};
  std::vector<std::string> parts;
  for (std::string part; in >> part;) parts.push_back(part);
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  CadPoint3 p{static_cast<double>(ParseNumber(parts[0])), static_cast<double>(ParseNumber(parts[1])),
              parts.size() == 3 ? static_cast<double>(ParseNumber(parts[2])) : 0.0};
  return p;
}

// The whole line must be an integer: "10 " or "x" gives nothing.
std::optional<int> GroupCode(std::string_view line) {
  int code = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), code);
  if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return code;
}

// The first group with this code wins.
const std::string* Group(const DumpedEntity& e, int code) {
  for (const auto& [c, value] : e.groups)
    if (c == code) return &value;
  return nullptr;
}

QString Number(double value) { return QString::fromStdString(FormatRounded(kPointDecimals, value)); }

// (ZM_PUT "handle" '((10 x y z) ...)) for the entity's point groups, in
// order; false when it has none or the transformation took none of them.
bool PutVertices(const DumpedEntity& e, const VertexKind& kind, PointTransform& transform,
                 QString& lisp, DrawingTransformReport& report) {
  QString points;
  int count = 0, left = 0;
  // Code 0 must be excluded because kind.groups pads unused slots with 0; without that check, the
  // type group would count as a point.
  for (const auto& [code, value] : e.groups) {
    if (code == 0 || std::find(kind.groups.begin(), kind.groups.end(), code) == kind.groups.end())
      continue;
    const std::optional<CadPoint3> p = PointOf(value);
    if (!p) continue;
    // Fewer than two blanks means the dump gave "(x y)". The point is then written back without z,
    // though z went through the transformation.
    const bool flat = std::count(value.begin(), value.end(), ' ') < 2;
    std::array<double, 3> xyz{p->x, p->y, p->z};
    // The return of TransformVertices is added to left, which is compared with count below.
    left += TransformVertices(transform, xyz, 3);
    points += QStringLiteral("(") + QString::number(code) + u' ' + Number(xyz[0]) + u' ' + Number(xyz[1]);
    if (!flat) points += u' ' + Number(xyz[2]);
    points += u')';
    ++count;
  }
  // An entity with no readable point group is skipped, not counted as left.
  if (count == 0) {
    ++report.skipped;
    return false;
  }
  report.pointsLeft += left;
  // When every point was refused, nothing is written for the entity.
  if (left == count) {
    ++report.entitiesLeft;
    return false;
  }
  lisp += QStringLiteral("(ZM_PUT ") + cadlink::LispString(QString::fromStdString(e.handle)) +
          QStringLiteral(" '(") + points + QStringLiteral("))\r");
  return true;
}

bool MoveRigid(const DumpedEntity& e, PointTransform& transform, const DrawingTransformOptions& options,
               QString& lisp, DrawingTransformReport& report) {
  const WalkEntityKind kind = RigidKindOf(e.type);
  // Images move only when processImages is set.
  if (kind == WalkEntityKind::Image && !options.processImages) {
    ++report.skipped;
    return false;
  }
  std::optional<CadPoint3> reference;
  // A text prefers its group 11 point. A group 11 at exactly (0 0) is treated as absent, and group
  // 10 is used.
  if (kind == WalkEntityKind::Text)
    if (const std::string* aligned = Group(e, kSecondPointGroup)) {
      reference = PointOf(*aligned);
      if (reference && reference->x == 0 && reference->y == 0) reference.reset();
    }
  if (!reference)
    if (const std::string* first = Group(e, kFirstPointGroup)) reference = PointOf(*first);
  if (!reference) {
    ++report.skipped;
    return false;
  }
  double rotation = 0;
  // The entity's own rotation (0 when group 50 is missing) lets RotatesEntity apply the options,
  // such as leaving unrotated items alone.
  if (const std::string* r = Group(e, kRotationGroup)) rotation = static_cast<double>(ParseNumber(*r));
  const RigidMotion motion = MotionAtPoint(transform, *reference, RotatesEntity(kind, rotation, options),
                                           ScalesEntity(kind, options));
  if (!motion.ok) {
    ++report.entitiesLeft;
    return false;
  }
  // The full motion, starting at the move.
  lisp += LispMotionText(QString::fromStdString(e.handle), motion);
  ++report.lispEntities;
  return true;
}

// A file that is missing, unreadable or larger than kMaxDumpBytes gives nothing; the walk then
// sees no entities.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > cadlink::kMaxDumpBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  return text;
}

}  // namespace

std::vector<DumpedEntity> ReadDumpedEntities(std::string_view text) {
  std::vector<DumpedEntity> entities;
  std::vector<std::string_view> lines;
  // Splits on '\n' and trims a trailing '\r', so CRLF and LF dumps read alike.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  // Lines are read in pairs of code and value; an odd last line is dropped.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::optional<int> code = GroupCode(lines[i]);
    if (!code) break;  // out of step: the rest cannot be read
    // A pair arriving before any -1 still opens an entity, so no group is lost.
    if (*code == kEntityNameGroup || entities.empty()) entities.emplace_back();
    DumpedEntity& e = entities.back();
    const std::string value(lines[i + 1]);
    // Type and handle are kept apart as well as in groups.
    if (*code == kTypeGroup) e.type = value;
    if (*code == kHandleGroup) e.handle = value;
    e.groups.emplace_back(*code, value);
  }
  return entities;
}

QString LispWalkText(const std::vector<DumpedEntity>& entities, PointTransform& transform,
                     const DrawingTransformOptions& options, DrawingTransformReport& report,
                     const AbortTest& aborted) {
  QString lisp;
  int counter = 0;
  for (const DumpedEntity& e : entities) {
    // Passed-over entities count neither in the report nor toward the abort interval.
    if (std::find(kPassedOver.begin(), kPassedOver.end(), e.type) != kPassedOver.end()) continue;
    // The test runs at the 100th, 200th and later counted entity; with no abort test the walk is
    // never stopped.
    if (++counter % kAbortTestInterval == 0 && aborted && aborted()) {
      report.aborted = true;
      break;
    }
    ++report.entities;
    const std::string* space = Group(e, kSpaceGroup);
    // Without a handle, ZM_PUT and handent cannot find the entity. Paper-space entities hold sheet
    // coordinates.
    if (e.handle.empty() || (space && *space == "1")) {
      ++report.skipped;  // nameless, or sheet coordinates
      continue;
    }
    const VertexKind* kind = VertexKindOf(e.type);
    if (kind ? PutVertices(e, *kind, transform, lisp, report) : MoveRigid(e, transform, options, lisp, report))
      ++report.changed;
  }
  return lisp;
}

DrawingTransformReport TransformByLispWalk(DrawingTransformContext& context) {
  DrawingTransformReport report;
  report.route = DrawingRoute::LispWalk;
  cadlink::CadLink& link = context.link;
  // An empty exchange name returns a report that did not start, with the connection closed if this
  // call opened it.
  link.EnsureCadLink();
  const bool opened = link.OpenCadConnection();
  cadlink::CadExchange& exchange = link.Exchange();
  const std::string dump = MakeExchangeFileName();
  if (dump.empty()) {
    if (opened) link.CloseCadConnection();
    return report;
  }
  // An old dump left in place would otherwise be read as this drawing's.
  std::filesystem::remove(dump);
  if (exchange.RunLisp(QString::fromStdString(BuildLispDump(cadlink::kScopeAll, {}, dump))) != cadlink::kDone) {
    report.lost = true;
  } else {
    report.started = true;
    const std::optional<std::string> text = ReadWhole(dump);
    // An unreadable dump gives no entities and so no LISP; the report then changes nothing.
    const std::vector<DumpedEntity> entities = text ? ReadDumpedEntities(*text) : std::vector<DumpedEntity>{};
    const QString lisp = LispWalkText(entities, context.transform, context.options, report, context.aborted);
    if (report.aborted || lisp.isEmpty()) {
      // Nothing was changed in the drawing.
      report.changed = report.lispEntities = 0;
    } else {
      // Echo is off while the write-back runs and is set back to 1 whatever its result.
      exchange.SetCadVariable(QStringLiteral("CMDECHO"), cadlink::Variant(0));
      // The lines of ZM_PUT's definition, joined by carriage returns, go ahead of the calls in the
      // same run, so ZM_PUT exists before it is used.
      if (exchange.RunLisp(cadlink::LispPutDefinition().join(u'\r') + u'\r' + lisp) != cadlink::kDone)
        report.lost = true;
      exchange.SetCadVariable(QStringLiteral("CMDECHO"), cadlink::Variant(1));
    }
  }
  std::filesystem::remove(dump);
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
