/*
 * Streams DXF groups from the reader to the sink: each group is appended to a byte buffer with its
 * offsets in groups_, and outside an in-scope entity it is written and dropped at once. An
 * in-scope entity is held until the next group 0; then ProcessEntity settles paper space, frame
 * and elevation, ClassifyEntity gives each group a kind and an axis role through DxfEntityCodes,
 * and RewriteEntity writes untouched runs verbatim while replacing the rewritten values. Vectors,
 * directions, angles and distances are measured at an Anchor point.
 */
#include "files/DxfRewriter.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "common/Numbers.h"
#include "files/DxfFile.h"

namespace velmora {
namespace {

constexpr int kPointDecimals = 6;  // coordinates, vectors and lengths
constexpr int kAngleDecimals = 8;
constexpr double kLocalStep = 10.0;  // metres north of the anchor that give local scale and rotation
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kFullTurn = 360.0;
constexpr std::uint64_t kProgressBytes = 1 << 20;  // progress is reported once per MiB read

constexpr int kEntityCode = 0;
constexpr int kNameCode = 2;
constexpr int kPaperSpaceCode = 67;
constexpr int kElevationCode = 38;
constexpr int kExtrusionCode = 210;
constexpr int kPolylineFlagsCode = 70;
constexpr int kEdgeTypeCode = 72;

// The first line of a binary DXF file.
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
// Returned as the result's error when the first line starts with kBinarySentinel.
constexpr const char* kBinaryRefused =
    "To jest binarny plik DXF; program przekształca tylko pliki DXF zapisane tekstowo (ASCII). "
    "Zapisz rysunek w programie CAD jako DXF tekstowy";

std::string_view Trimmed(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

// A point whose transformation reports failure or gives an infinite or NaN coordinate counts as
// not transformed.
bool Usable(const TransformedPoint& p) { return p.ok && std::isfinite(p.x) && std::isfinite(p.y); }

// Any kind not named here is taken to occupy an x group followed by its partner groups; the named
// ones are single values.
bool IsPointKind(DxfValueKind kind) {
  return kind != DxfValueKind::Copied && kind != DxfValueKind::Angle && kind != DxfValueKind::ClockwiseAngle &&
         kind != DxfValueKind::LabelAngle && kind != DxfValueKind::LabelRadians && kind != DxfValueKind::Distance;
}

bool IsPlacePoint(DxfValueKind kind) { return kind == DxfValueKind::WorldPoint || kind == DxfValueKind::FramePoint; }

// Anonymous blocks drawn in world coordinates and inserted at the origin: a
// dimension's drawing ("*D...") and an old (R12) hatch ("*X..."). Other
// blocks are drawn in their own coordinates and stay.
bool IsWorldBlock(std::string_view name) {
  if (name.size() < 2 || name[0] != '*') return false;
  const char kind = name[1];
  return kind == 'D' || kind == 'd' || kind == 'X' || kind == 'x';
}

}  // namespace

DxfRewriter::DxfRewriter(LineReader& reader, OutputSink& sink, PointTransform* transform,
                         const FileRunControl& control)
    : reader_(reader), sink_(sink), transform_(transform), control_(control) {
  if (transform_ != nullptr) window_ = transform_->Window();
}

std::string_view DxfRewriter::Value(const Group& g) const {
  return {bytes_.data() + g.start + g.codeLength, g.valueText};
}

std::string_view DxfRewriter::RawGroup(std::size_t first, std::size_t last) const {
  if (first >= last) return {};
  const Group& a = groups_[first];
  const Group& b = groups_[last - 1];
  // Groups are appended in order, so [first, last) is one contiguous stretch ending after the last
  // group's value line end.
  const std::size_t end = b.start + b.codeLength + b.valueText + b.valueEnding;
  return {bytes_.data() + a.start, end - a.start};
}

void DxfRewriter::WriteValue(std::size_t index, const std::string& text) {
  const Group& g = groups_[index];
  Write(Code(g));
  Write(text);
  // The code line and the value's own line end are kept as read, so only the value text changes.
  Write({bytes_.data() + g.start + g.codeLength + g.valueText, g.valueEnding});
}

// Returns false only when no code line could be read; a code line with nothing after it still
// yields a group with hasValue false. readFailed_ tells a read error from the end of input.
bool DxfRewriter::ReadGroup(Group& group) {
  TextLine line;
  ReadStatus status = reader_.Next(line);
  if (status != ReadStatus::Line) {
    readFailed_ = status == ReadStatus::Error;
    return false;
  }
  group = {};
  group.start = bytes_.size();
  group.code = DxfGroupCode(line.text);
  bytes_.append(line.text).append(line.ending);
  group.codeLength = line.text.size() + line.ending.size();
  status = reader_.Next(line);
  if (status != ReadStatus::Line) {
    readFailed_ = status == ReadStatus::Error;
    group.hasValue = false;
  } else {
    bytes_.append(line.text).append(line.ending);
    group.valueText = line.text.size();
    group.valueEnding = line.ending.size();
  }
  bytesDone_ += group.codeLength + group.valueText + group.valueEnding;
  return true;
}

void DxfRewriter::ReportProgress(bool force) {
  if (!control_.onProgress) return;
  // Unforced, a report goes out only once 1 MiB more has been read since the last one, e.g. at
  // 1,048,576 bytes after a report at 0.
  if (!force && bytesDone_ - bytesReported_ < kProgressBytes) return;
  bytesReported_ = bytesDone_;
  FileRunProgress progress;
  progress.bytesDone = bytesDone_;
  progress.pointsSoFar = result_.pointsTransformed + result_.pointsLeft;
  control_.onProgress(progress);
}

// Sections by "0 SECTION" / "2 name" / "0 ENDSEC"; in BLOCKS, the block name
// (group 2 of "0 BLOCK") tells a dimension's block.
void DxfRewriter::TrackSections(const Group& g) {
  const std::string_view value = Trimmed(Value(g));
  if (g.code == kEntityCode) {
    // Inside ENTITIES, "SECTION" is also an entity (a section plane).
    sectionNameNext_ = value == "SECTION" && section_ != Section::Entities;
    if (value == "ENDSEC") {
      section_ = Section::Other;
      dimensionBlock_ = false;
      blockHeader_ = false;
    }
    // In BLOCKS, "0 BLOCK" opens a block header; the next group 0, the block's first entity or
    // ENDBLK, closes it, and ENDBLK also leaves a world block.
    if (section_ == Section::Blocks) {
      if (value == "BLOCK") {
        blockHeader_ = true;
        dimensionBlock_ = false;
      } else {
        blockHeader_ = false;
        if (value == "ENDBLK") dimensionBlock_ = false;
      }
    }
    return;
  }
  if (g.code == kNameCode && sectionNameNext_) {
    section_ = value == "ENTITIES" ? Section::Entities : value == "BLOCKS" ? Section::Blocks : Section::Other;
    sectionNameNext_ = false;
  } else if (g.code == kNameCode && blockHeader_) {
    dimensionBlock_ = IsWorldBlock(value);
  }
}

// The reading-only mode looks at ENTITIES alone: a dimension's block may
// belong to a dimension on the sheet.
bool DxfRewriter::InScope() const {
  if (section_ == Section::Entities) return true;
  return transform_ != nullptr && section_ == Section::Blocks && dimensionBlock_ && !blockHeader_;
}

bool DxfRewriter::IsBinary() {
  // The sentinel is the start of the first line; nothing has been written yet.
  if (groups_.empty()) return false;
  return Code(groups_.front()).substr(0, kBinarySentinel.size()) == kBinarySentinel;
}

FileTransformResult DxfRewriter::Run() {
  Group group;
  bool first = true;
  // Runs until a write fails, the reading-only mode has found its point, or the input ends.
  while (writeOk_ && !stop_) {
    // Checked before each group; on cancel the held groups are not written and ok stays false.
    if (control_.Cancelled()) {
      result_.cancelled = true;
      return result_;
    }
    if (!ReadGroup(group)) break;
    groups_.push_back(group);
    if (first) {
      first = false;
      if (IsBinary()) {
        result_.error = kBinaryRefused;
        return result_;
      }
    }
    if (!group.hasValue) break;  // a code line cut off at the end: copied below
    if (group.code == kEntityCode) {
      if (entityOpen_) {
        ProcessEntity(groups_.size() - 1);
        // Keep only the new group 0, moved to the start.
        const Group last = groups_.back();
        // Erasing the bytes before it gives it offset 0, hence the start reset below.
        bytes_.erase(0, last.start);
        groups_.assign(1, last);
        groups_[0].start = 0;
      }
      // Sections are tracked after the previous entity is processed, so that entity still sees the
      // section it belonged to, e.g. the last entity before "0 ENDSEC".
      TrackSections(groups_.back());
      const std::string_view value = Trimmed(Value(groups_.back()));
      // Closing markers never open an entity, so they are written at once below.
      entityOpen_ = InScope() && value != "ENDSEC" && value != "ENDBLK" && value != "EOF";
    } else {
      TrackSections(groups_.back());
    }
    // Outside an entity each group goes out as soon as it is read, so at most one entity is ever
    // held.
    if (!entityOpen_) {
      Write(RawGroup(0, groups_.size()));
      groups_.clear();
      bytes_.clear();
    }
    ReportProgress(false);
  }
  if (!stop_ && writeOk_ && !groups_.empty()) {
    // The file ended inside an entity (or in the middle of a group).
    if (entityOpen_) {
      // A trailing code line without its value is not part of the entity and is copied as read
      // after it.
      const std::size_t complete = groups_.back().hasValue ? groups_.size() : groups_.size() - 1;
      ProcessEntity(complete);
      Write(RawGroup(complete, groups_.size()));
    } else {
      Write(RawGroup(0, groups_.size()));
    }
  }
  ReportProgress(true);
  if (!writeOk_) {
    result_.error = sink_.Error();
  } else if (readFailed_) {
    result_.error = reader_.Error();
  } else {
    result_.ok = true;
  }
  return result_;
}

bool DxfRewriter::EntityOnPaper(std::size_t count) const {
  // Group 0 is skipped and the scan stops at the first 1001, so a 67 inside extended data is never
  // read; only a value of "1" means paper space.
  for (std::size_t i = 1; i < count; ++i) {
    if (groups_[i].code == 1001) break;  // extended data
    if (groups_[i].code == kPaperSpaceCode) return Trimmed(Value(groups_[i])) == "1";
  }
  return false;
}

DxfObjectFrame DxfRewriter::EntityFrame(std::size_t count, double& elevation) const {
  elevation = 0;
  DxfObjectFrame frame;
  bool haveFrame = false;
  for (std::size_t i = 1; i < count; ++i) {
    const int code = groups_[i].code;
    if (code == 1001) break;
    if (code == kElevationCode) elevation = Number(i);
    // Only a 210 followed at once by its two partner codes counts, and the first such triple wins;
    // without one the frame stays the world frame.
    if (code == kExtrusionCode && !haveFrame && i + 2 < count &&
        groups_[i + 1].code == DxfPartnerCode(kExtrusionCode, 1) &&
        groups_[i + 2].code == DxfPartnerCode(kExtrusionCode, 2)) {
      frame = DxfObjectFrame({Number(i), Number(i + 1), Number(i + 2)});
      haveFrame = true;
    }
  }
  return frame;
}

// A plain decimal (digits, one point, a leading minus: what CAD programs write)
// is read directly; anything else goes through ParseNumber.
double DxfRewriter::Number(std::size_t i) const {
  // E.g. "12.5" and "-3" are read here; "1.5E+3", or a lone "-" that from_chars rejects, falls
  // back to ParseNumber.
  const std::string_view value = Trimmed(Value(groups_[i]));
  bool plain = !value.empty();
  for (char c : value) plain = plain && ((c >= '0' && c <= '9') || c == '.' || c == '-');
  if (plain) {
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size()) return number;
  }
  return static_cast<double>(ParseNumber(Value(groups_[i])));
}

void DxfRewriter::ProcessEntity(std::size_t count) {
  if (count == 0) return;
  const std::string_view name = Trimmed(Value(groups_[0]));
  // These follow a POLYLINE or INSERT and take its polyline flags and paper-space state.
  const bool owned = name == "VERTEX" || name == "ATTRIB" || name == "SEQEND";
  codes_.Start(name, owned ? ownerPolylineFlags_ : 0, section_ == Section::Blocks);
  const bool onPaper = EntityOnPaper(count) || (owned && ownerOnPaper_);
  const DxfEntityCodes::Type type = codes_.EntityType();
  // The owner's paper state and its first group 70 are kept for the VERTEX, ATTRIB and SEQEND that
  // follow.
  if (type == DxfEntityCodes::Type::Polyline || type == DxfEntityCodes::Type::Insert) {
    ownerOnPaper_ = onPaper;
    ownerPolylineFlags_ = 0;
    for (std::size_t i = 1; i < count; ++i) {
      if (groups_[i].code == kPolylineFlagsCode) {
        ownerPolylineFlags_ = static_cast<int>(Number(i));
        break;
      }
    }
  } else if (!owned || name == "SEQEND") {
    // The sequence has ended.
    ownerOnPaper_ = false;
    // SEQEND was itself processed with the owner's flags above; only now is that state cleared.
    ownerPolylineFlags_ = 0;
    ownerFrame_ = {};
  }
  // Paper-space entities, and those DxfEntityCodes marks to be copied whole, are written as read.
  if (onPaper || codes_.CopiedWhole()) {
    Write(RawGroup(0, count));
    return;
  }
  frame_ = EntityFrame(count, elevation_);
  if (type == DxfEntityCodes::Type::Polyline) {
    ownerFrame_ = frame_;
    ownerElevation_ = 0;
    // The elevation is the z of a 10/30 pair among the POLYLINE's own groups; the last such pair
    // wins.
    for (std::size_t i = 1; i + 2 < count; ++i) {
      if (groups_[i].code == 10 && groups_[i + 2].code == 30) ownerElevation_ = Number(i + 2);
    }
  } else if (type == DxfEntityCodes::Type::Vertex) {
    frame_ = ownerFrame_;
    elevation_ = ownerElevation_;
  }
  ClassifyEntity(count);
  RewriteEntity(count);
}

void DxfRewriter::ClassifyEntity(std::size_t count) {
  kinds_.assign(count, DxfValueKind::Copied);
  roles_.assign(count, Role::Value);
  firstPoint_ = 0;
  for (std::size_t i = 1; i < count; ++i) {
    // Groups already claimed as the y or z of an earlier point are skipped.
    if (roles_[i] != Role::Value) continue;
    const int code = groups_[i].code;
    DxfValueKind kind = codes_.Kind(code, Value(groups_[i]));
    // The backward scan stops at the nearest group 72, so only angles of the current edge turn
    // clockwise.
    if (codes_.TakeClockwiseEdge()) {
      // The arc edge's angles came before its direction flag.
      for (std::size_t j = i; j-- > 1 && groups_[j].code != kEdgeTypeCode;) {
        if (kinds_[j] == DxfValueKind::Angle) kinds_[j] = DxfValueKind::ClockwiseAngle;
      }
    }
    if (IsPointKind(kind)) {
      // The y and z groups must follow the x group at once; z is optional.
      if (i + 1 < count && groups_[i + 1].code == DxfPartnerCode(code, 1)) {
        roles_[i + 1] = Role::SecondAxis;
        if (i + 2 < count && groups_[i + 2].code == DxfPartnerCode(code, 2)) roles_[i + 2] = Role::ThirdAxis;
        if (firstPoint_ == 0 && IsPlacePoint(kind)) firstPoint_ = i;
      } else {
        kind = DxfValueKind::Copied;  // no y group after it: not a point
      }
    }
    kinds_[i] = kind;
  }
}

void DxfRewriter::RewriteEntity(std::size_t count) {
  anchor_ = {};
  base_ = {};
  std::size_t copiedFrom = 0;  // groups not yet written
  for (std::size_t i = 1; i < count && !stop_; ++i) {
    const DxfValueKind kind = kinds_[i];
    if (kind == DxfValueKind::Copied || roles_[i] != Role::Value) continue;
    Write(RawGroup(copiedFrom, i));  // everything before this group, as read
    bool rewritten = false;
    switch (kind) {
      case DxfValueKind::WorldPoint:
      case DxfValueKind::FramePoint: rewritten = RewritePoint(i, kind); break;
      case DxfValueKind::WorldVector:
      case DxfValueKind::FrameVector: rewritten = RewriteVector(i, kind); break;
      case DxfValueKind::Direction:
      case DxfValueKind::LabelDirection: rewritten = RewriteDirection(i, kind); break;
      case DxfValueKind::Distance: rewritten = RewriteDistance(i); break;
      default: rewritten = RewriteAngle(i, kind); break;
    }
    if (stop_) return;
    if (!rewritten) {
      copiedFrom = i;  // written as read with the next run
      continue;
    }
    copiedFrom = i + 1;
    // Only x and y are rewritten; a z group is still pending and goes out as read with the next
    // run.
    if (IsPointKind(kind)) {
      copiedFrom = i + 2;  // the y group was written too
    }
  }
  Write(RawGroup(copiedFrom, count));
}

bool DxfRewriter::InWindow(const PlanePoint& p) const {
  // Bounds are strict: a point exactly on the window's edge is outside.
  if (window_.IsEmpty()) return true;
  return p.x > window_.xmin && p.x < window_.xmax && p.y > window_.ymin && p.y < window_.ymax;
}

// The anchor of the groups that are not points: the point before them or,
// before any point, the entity's first point (transformed once for this).
DxfRewriter::Anchor& DxfRewriter::CurrentAnchor(std::size_t count) {
  // A point already rewritten in this entity anchors what follows it; base_ is worked out at most
  // once per entity.
  if (anchor_.set) return anchor_;
  if (base_.set || firstPoint_ == 0 || firstPoint_ >= count) return base_;
  base_.set = true;
  const std::size_t i = firstPoint_;
  const bool third = i + 2 < count && roles_[i + 2] == Role::ThirdAxis;
  // The z comes from a third group when present, else from the entity's elevation.
  DxfVector p{Number(i), Number(i + 1), third ? Number(i + 2) : elevation_};
  if (kinds_[i] == DxfValueKind::FramePoint) p = frame_.ToWorld(p);
  // DXF x is easting and y northing, so they swap into (X, Y).
  base_.world = {p.y, p.x};
  // An anchor at the origin stays not ok, so values measured from it are left as read.
  if (p.x == 0 && p.y == 0) return base_;
  if (transform_ == nullptr) {
    base_.ok = true;
    return base_;
  }
  base_.outside = !InWindow(base_.world);
  if (base_.outside) return base_;
  const TransformedPoint moved = transform_->Transform(base_.world.x, base_.world.y);
  base_.ok = Usable(moved);
  base_.moved = {moved.x, moved.y};
  return base_;
}

bool DxfRewriter::LocalFrame(Anchor& anchor) {
  if (anchor.frameDone) return anchor.frameOk;
  anchor.frameDone = true;
  if (!anchor.ok) return false;
  // Local scale and rotation come from a point 10 m north. E.g. if it lands (9.99, 0.5) from the
  // moved anchor, scale is about 1.00025 and rotation about 2.865°.
  const TransformedPoint north = transform_->Transform(anchor.world.x + kLocalStep, anchor.world.y);
  if (!Usable(north)) return false;
  const double dx = north.x - anchor.moved.x;
  const double dy = north.y - anchor.moved.y;
  const double distance = std::hypot(dx, dy);
  anchor.scale = distance == 0 ? 1.0 : distance / kLocalStep;
  // Direction of the transformed north, from north towards east.
  anchor.rotation = std::atan2(dy, dx) * kDegreesPerRadian;
  anchor.frameOk = true;
  return true;
}

bool DxfRewriter::RewritePoint(std::size_t i, DxfValueKind kind) {
  // The entity's groups: the next entity's group 0 may follow in groups_.
  const std::size_t count = roles_.size();
  const bool third = i + 2 < count && roles_[i + 2] == Role::ThirdAxis;
  const double x = Number(i), y = Number(i + 1);
  // An origin point is written back as "0" without being counted; reading-only mode passes over
  // it.
  if (x == 0 && y == 0) {
    if (transform_ == nullptr) return false;
    WriteValue(i, "0");
    WriteValue(i + 1, "0");
    return true;
  }
  const bool inFrame = kind == DxfValueKind::FramePoint && !frame_.IsWorld();
  DxfVector p{x, y, 0};
  if (inFrame) p = frame_.ToWorld({x, y, third ? Number(i + 2) : elevation_});
  Anchor anchor;
  anchor.set = true;
  anchor.world = {p.y, p.x};
  if (transform_ == nullptr) {
    found = anchor.world;
    stop_ = true;
    return false;
  }
  anchor.outside = !InWindow(anchor.world);
  if (!anchor.outside) {
    const TransformedPoint moved = transform_->Transform(anchor.world.x, anchor.world.y);
    anchor.ok = Usable(moved);
    anchor.moved = {moved.x, moved.y};
  }
  // Kept even when the point fails, so this entity's later angles, directions and distances are
  // left as read too.
  anchor_ = anchor;
  if (!anchor.ok) {
    // Never written as 0, 0: the point stays as it was read.
    ++result_.pointsLeft;
    if (anchor.outside) ++result_.pointsOutsideArea;
    return false;
  }
  // Swapped back to DXF order; z keeps the world value for the frame conversion.
  DxfVector out{anchor.moved.y, anchor.moved.x, p.z};
  if (inFrame) out = frame_.FromWorld(out);
  ++result_.pointsTransformed;
  WriteValue(i, FormatFixed(kPointDecimals, out.x));
  WriteValue(i + 1, FormatFixed(kPointDecimals, out.y));
  return true;
}

bool DxfRewriter::RewriteVector(std::size_t i, DxfValueKind kind) {
  const std::size_t count = roles_.size();
  const bool third = i + 2 < count && roles_[i + 2] == Role::ThirdAxis;
  const double x = Number(i), y = Number(i + 1);
  if (x == 0 && y == 0) {
    if (transform_ == nullptr) return false;
    WriteValue(i, "0");
    WriteValue(i + 1, "0");
    return true;
  }
  const bool inFrame = kind == DxfValueKind::FrameVector && !frame_.IsWorld();
  DxfVector v{x, y, 0};
  if (inFrame) v = frame_.ToWorld({x, y, third ? Number(i + 2) : 0});
  Anchor& anchor = CurrentAnchor(count);
  if (transform_ == nullptr) {
    if (!anchor.ok) return false;
    // The tip in (X, Y) is the anchor plus the vector with x and y swapped.
    found = PlanePoint{anchor.world.x + v.y, anchor.world.y + v.x};
    stop_ = true;
    return false;
  }
  TransformedPoint tip;
  if (anchor.ok) tip = transform_->Transform(anchor.world.x + v.y, anchor.world.y + v.x);
  if (!Usable(tip)) {
    ++result_.pointsLeft;
    if (anchor.outside) ++result_.pointsOutsideArea;
    return false;
  }
  // E.g. anchor world (100, 200) with DXF vector (3, 4) sends tip (104, 203); the new vector is
  // moved tip minus moved anchor, swapped back to DXF order.
  DxfVector out{tip.y - anchor.moved.y, tip.x - anchor.moved.x, v.z};
  if (inFrame) out = frame_.FromWorld(out);
  ++result_.pointsTransformed;
  WriteValue(i, FormatFixed(kPointDecimals, out.x));
  WriteValue(i + 1, FormatFixed(kPointDecimals, out.y));
  return true;
}

bool DxfRewriter::RewriteDirection(std::size_t i, DxfValueKind kind) {
  const double x = Number(i), y = Number(i + 1);
  // A zero direction carries no angle and stays.
  if (x == 0 && y == 0) return false;
  // A text written along x stays so, like a text with rotation 0.
  if (kind == DxfValueKind::LabelDirection && y == 0 && x > 0) return false;
  Anchor& anchor = CurrentAnchor(roles_.size());
  if (transform_ == nullptr) {
    if (!anchor.ok) return false;
    found = anchor.world;
    stop_ = true;
    return false;
  }
  if (!LocalFrame(anchor)) return false;
  // Turned by the grid rotation: DXF angles count from east towards north.
  const double turn = anchor.rotation / kDegreesPerRadian;
  // Turns (x, y) clockwise by the rotation: with 90°, (1, 0) becomes (0, -1).
  const double c = std::cos(turn), s = std::sin(turn);
  WriteValue(i, FormatFixed(kPointDecimals, x * c + y * s));
  WriteValue(i + 1, FormatFixed(kPointDecimals, -x * s + y * c));
  return true;
}

// A counter-clockwise angle of the entity's frame, turned by the grid rotation
// (degrees from north towards east, so the DXF angle decreases by it).
double DxfRewriter::TurnAngle(double degrees, double rotation) const {
  // E.g. 45° with a rotation of 2° gives 43°.
  if (frame_.IsWorld()) return degrees - rotation;
  // Outside the world frame the direction is turned in world coordinates and brought back. With N
  // = (0, 0, -1) and rotation 90°, angle 0 maps to world (-1, 0, 0), turns to (0, 1, 0) and
  // returns as 90°, not -90°.
  const double a = degrees / kDegreesPerRadian;
  const DxfVector d = frame_.ToWorld({std::cos(a), std::sin(a), 0});
  const double turn = rotation / kDegreesPerRadian;
  const double c = std::cos(turn), s = std::sin(turn);
  const DxfVector turned = frame_.FromWorld({d.x * c + d.y * s, -d.x * s + d.y * c, d.z});
  double delta = std::atan2(turned.y, turned.x) * kDegreesPerRadian - degrees;
  // The remainder keeps the change within ±180°, so the result stays close to the angle read.
  delta = std::remainder(delta, kFullTurn);
  return degrees + delta;
}

bool DxfRewriter::RewriteAngle(std::size_t i, DxfValueKind kind) {
  const double value = Number(i);
  const bool label = kind == DxfValueKind::LabelAngle || kind == DxfValueKind::LabelRadians;
  // An unrotated text or symbol stays so.
  if (label && value == 0) return false;
  Anchor& anchor = CurrentAnchor(roles_.size());
  if (transform_ == nullptr) {
    if (!anchor.ok) return false;
    found = anchor.world;
    stop_ = true;
    return false;
  }
  if (!LocalFrame(anchor)) return false;
  double turned = 0;
  if (kind == DxfValueKind::LabelRadians) {
    turned = TurnAngle(value * kDegreesPerRadian, anchor.rotation) / kDegreesPerRadian;
  } else if (kind == DxfValueKind::ClockwiseAngle) {
    // Made counter-clockwise, turned and made clockwise again: 30 with rotation 2 in the world
    // frame gives 360 - 328 = 32.
    turned = kFullTurn - TurnAngle(kFullTurn - value, anchor.rotation);
  } else {
    turned = TurnAngle(value, anchor.rotation);
  }
  WriteValue(i, FormatFixed(kAngleDecimals, turned));
  return true;
}

bool DxfRewriter::RewriteDistance(std::size_t i) {
  Anchor& anchor = CurrentAnchor(roles_.size());
  if (transform_ == nullptr) {
    if (!anchor.ok) return false;
    found = anchor.world;
    stop_ = true;
    return false;
  }
  if (!LocalFrame(anchor)) return false;
  // E.g. a radius of 5 with scale 1.00025 becomes 5.00125.
  WriteValue(i, FormatFixed(kPointDecimals, Number(i) * anchor.scale));
  return true;
}

}  // namespace velmora
