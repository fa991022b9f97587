#include "files/DxfFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "common/Numbers.h"

namespace velmora {
namespace {

constexpr int kPointDecimals = 6;  // coordinates, vectors and radii
constexpr int kAngleDecimals = 8;
constexpr double kLocalStep = 10.0;  // metres north of the base that give local scale and rotation
constexpr int kFirstPointCode = 10;
constexpr int kLastPointCode = 18;
constexpr int kRadiusCode = 40;
constexpr int kAngleCode = 50;
constexpr int kEndAngleCode = 51;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr int kNameCode = 2;
constexpr int kEntityCode = 0;
constexpr int kNotACode = -1;

enum class PointKind { Absolute, Relative, Kept };

struct EntityState {
  std::array<PointKind, kLastPointCode - kFirstPointCode + 1> kinds{};
  bool scaleRadius = false;
  bool rotateEndAngle = false;
  bool angleInRadians = false;  // MTEXT keeps its rotation (group 50) in radians
  PlanePoint base;             // the entity's first absolute point, as read
  PlanePoint baseTransformed;
  bool baseFailed = false;     // the base could not be transformed

  PointKind& Kind(int code) { return kinds[static_cast<std::size_t>(code - kFirstPointCode)]; }

  void SetKinds(std::initializer_list<int> codes, PointKind kind) {
    for (int code : codes) Kind(code) = kind;
  }
};

// Point 10 absolute, 11 to 18 relative, then the entity's own settings.
EntityState StateForEntity(std::string_view name) {
  EntityState state;
  state.kinds.fill(PointKind::Relative);
  state.Kind(kFirstPointCode) = PointKind::Absolute;
  if (name == "3DFACE" || name == "MLINE" || name == "SOLID" || name == "SPLINE" || name == "TRACE") {
    state.SetKinds({11, 12, 13}, PointKind::Absolute);
  } else if (name == "ATTDEF" || name == "ATTRIB") {
    state.SetKinds({11}, PointKind::Kept);
  } else if (name == "ARC") {
    state.scaleRadius = true;
    state.rotateEndAngle = true;
  } else if (name == "CIRCLE") {
    state.scaleRadius = true;
  } else if (name == "MTEXT") {
    state.angleInRadians = true;
  } else if (name == "DIMENSION") {
    state.SetKinds({11, 12}, PointKind::Kept);
    state.SetKinds({13, 14, 15}, PointKind::Absolute);
  } else if (name == "LINE" || name == "OLE2FRAME" || name == "TEXT") {
    state.SetKinds({11}, PointKind::Absolute);
  } else if (name == "IMAGE") {
    state.SetKinds({13, 14}, PointKind::Kept);
  } else if (name == "VIEWPORT") {
    state.SetKinds({11, 12, 13, 14, 15}, PointKind::Kept);
    state.SetKinds({16}, PointKind::Relative);
    state.SetKinds({17}, PointKind::Absolute);
  }
  return state;
}

bool Usable(const TransformedPoint& p) { return p.ok && std::isfinite(p.x) && std::isfinite(p.y); }

class DxfRewriter {
 public:
  DxfRewriter(LineReader& reader, OutputSink& sink, PointTransform* transform,
              const FileRunControl& control = {})
      : reader_(reader), sink_(sink), transform_(transform), control_(control) {}

  FileTransformResult Run();
  std::optional<PlanePoint> found;

 private:
  // Reads a line into `text`/`ending`; false at the end or on a read error.
  bool ReadLine(std::string& text, std::string& ending);
  void Put(std::string_view text, std::string_view ending) {
    writeOk_ = writeOk_ && sink_.Write(text) && sink_.Write(ending);
  }
  void HandleEntityGroup(int code);
  void HandlePoint(PointKind kind);
  // Scale and rotation of the transformation at the entity's base.
  bool LocalFrame(double& scale, double& rotationDegrees);

  LineReader& reader_;
  OutputSink& sink_;
  PointTransform* transform_;  // null in the reading-only mode
  FileRunControl control_;
  EntityState entity_ = StateForEntity({});
  bool inEntities_ = false;
  bool writeOk_ = true;
  bool readFailed_ = false;
  bool stop_ = false;
  FileTransformResult result_;
  std::string code_, codeEnd_, value_, valueEnd_, yCode_, yCodeEnd_, yValue_, yValueEnd_;
};

bool DxfRewriter::ReadLine(std::string& text, std::string& ending) {
  TextLine line;
  const ReadStatus status = reader_.Next(line);
  if (status == ReadStatus::Error) readFailed_ = true;
  if (status != ReadStatus::Line) return false;
  text.assign(line.text);
  ending.assign(line.ending);
  return true;
}

bool DxfRewriter::LocalFrame(double& scale, double& rotationDegrees) {
  if (entity_.baseFailed) return false;
  const PlanePoint& b = entity_.base;
  const TransformedPoint p1 = transform_->Transform(b.x, b.y);
  const TransformedPoint p2 = transform_->Transform(b.x + kLocalStep, b.y);
  if (!Usable(p1) || !Usable(p2)) return false;
  const double dx = p2.x - p1.x;
  const double dy = p2.y - p1.y;
  const double distance = std::hypot(dx, dy);
  scale = distance == 0 ? 1.0 : distance / kLocalStep;
  // Direction of the transformed north, from north towards east.
  rotationDegrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
  return true;
}

void DxfRewriter::HandlePoint(PointKind kind) {
  // The x value is in value_; the y group follows as two more lines.
  if (!ReadLine(yCode_, yCodeEnd_)) {
    Put(code_, codeEnd_);
    Put(value_, valueEnd_);
    return;
  }
  if (!ReadLine(yValue_, yValueEnd_)) {
    Put(code_, codeEnd_);
    Put(value_, valueEnd_);
    Put(yCode_, yCodeEnd_);
    return;
  }
  const double x = static_cast<double>(ParseNumber(value_));
  const double y = static_cast<double>(ParseNumber(yValue_));
  if (x == 0 && y == 0) {
    Put(code_, codeEnd_);
    Put("0", valueEnd_);
    Put(yCode_, yCodeEnd_);
    Put("0", yValueEnd_);
    return;
  }
  if (transform_ == nullptr) {
    found = kind == PointKind::Absolute ? PlanePoint{y, x}
                                        : PlanePoint{y + entity_.base.x, x + entity_.base.y};
    stop_ = true;
    return;
  }
  TransformedPoint moved;
  if (kind == PointKind::Absolute) {
    moved = transform_->Transform(y, x);
    if (entity_.base.x == 0 && entity_.base.y == 0) {
      entity_.base = {y, x};
      entity_.baseTransformed = {moved.x, moved.y};
      entity_.baseFailed = !Usable(moved);
    }
  } else if (!entity_.baseFailed) {
    moved = transform_->Transform(y + entity_.base.x, x + entity_.base.y);
    moved.x -= entity_.baseTransformed.x;
    moved.y -= entity_.baseTransformed.y;
  }
  if (!Usable(moved)) {
    // Never written as 0, 0: the point stays as it was read.
    ++result_.pointsLeft;
    Put(code_, codeEnd_);
    Put(value_, valueEnd_);
    Put(yCode_, yCodeEnd_);
    Put(yValue_, yValueEnd_);
    return;
  }
  ++result_.pointsTransformed;
  Put(code_, codeEnd_);
  Put(FormatFixed(kPointDecimals, moved.y), valueEnd_);
  Put(yCode_, yCodeEnd_);
  Put(FormatFixed(kPointDecimals, moved.x), yValueEnd_);
}

void DxfRewriter::HandleEntityGroup(int code) {
  if (code == kEntityCode) {
    entity_ = StateForEntity(value_);
    Put(code_, codeEnd_);
    Put(value_, valueEnd_);
    return;
  }
  const bool radius = code == kRadiusCode && entity_.scaleRadius;
  const bool angle = code == kAngleCode || (code == kEndAngleCode && entity_.rotateEndAngle);
  if (radius || angle) {
    const double number = static_cast<double>(ParseNumber(value_));
    // An unrotated text or block stays so. Both ends of an arc turn together,
    // a zero one too: keeping it while the other turns would change the sweep.
    if (angle && number == 0 && !entity_.rotateEndAngle) {
      Put(code_, codeEnd_);
      Put(value_, valueEnd_);
      return;
    }
    if (transform_ == nullptr) {
      found = entity_.base;
      stop_ = true;
      return;
    }
    double scale = 1, rotation = 0;
    Put(code_, codeEnd_);
    if (!LocalFrame(scale, rotation)) {
      Put(value_, valueEnd_);
    } else if (radius) {
      Put(FormatFixed(kPointDecimals, number * scale), valueEnd_);
    } else {
      const double turn = entity_.angleInRadians ? rotation * kRadiansPerDegree : rotation;
      Put(FormatFixed(kAngleDecimals, number - turn), valueEnd_);
    }
    return;
  }
  if (code >= kFirstPointCode && code <= kLastPointCode) {
    const PointKind kind = entity_.Kind(code);
    if (kind != PointKind::Kept) {
      HandlePoint(kind);
      return;
    }
  }
  Put(code_, codeEnd_);
  Put(value_, valueEnd_);
}

FileTransformResult DxfRewriter::Run() {
  while (writeOk_ && !stop_ && ReadLine(code_, codeEnd_)) {
    if (control_.Cancelled()) {
      result_.cancelled = true;
      return result_;
    }
    if (!ReadLine(value_, valueEnd_)) {
      Put(code_, codeEnd_);  // a code line cut off at the end is kept as read
      break;
    }
    const int code = DxfGroupCode(code_);
    const bool startsEntities = code == kNameCode && value_ == "ENTITIES";
    const bool endsSection = code == kEntityCode && value_ == "ENDSEC";
    if (inEntities_) {
      HandleEntityGroup(code);
    } else {
      Put(code_, codeEnd_);
      Put(value_, valueEnd_);
    }
    if (startsEntities) inEntities_ = true;
    if (endsSection) inEntities_ = false;
  }
  if (!writeOk_) {
    result_.error = sink_.Error();
  } else if (readFailed_) {
    result_.error = reader_.Error();
  } else {
    result_.ok = true;
  }
  return result_;
}

}  // namespace

int DxfGroupCode(std::string_view codeLine) {
  // No integer has more characters than this; a longer line is no group code.
  constexpr std::size_t kLongestCode = 24;
  std::array<char, kLongestCode> digits{};
  std::size_t count = 0;
  for (char c : codeLine) {
    if (c == ' ') continue;
    if (count == digits.size()) return kNotACode;
    digits[count++] = c;
  }
  const char* begin = digits.data();
  const char* end = digits.data() + count;
  if (begin != end && *begin == '+') ++begin;
  int code = kNotACode;
  const auto [ptr, ec] = std::from_chars(begin, end, code);
  if (ec != std::errc() || ptr != end || begin == end) return kNotACode;
  return code;
}

FileTransformResult TransformDxfStream(LineReader& reader, OutputSink& sink, PointTransform& transform,
                                       const FileRunControl& control) {
  DxfRewriter rewriter(reader, sink, &transform, control);
  return rewriter.Run();
}

FileTransformResult TransformDxfFile(const std::filesystem::path& source,
                                     const std::filesystem::path& destination,
                                     PointTransform& transform) {
  return StreamFile(source, destination, [&](LineReader& reader, OutputSink& sink) {
    return TransformDxfStream(reader, sink, transform);
  });
}

std::optional<PlanePoint> FindFirstPointInDxf(LineReader& reader) {
  NullSink sink;
  DxfRewriter rewriter(reader, sink, nullptr);
  rewriter.Run();
  return rewriter.found;
}

std::optional<PlanePoint> FindFirstPointInDxfFile(const std::filesystem::path& path) {
  FileSource input;
  if (!input.Open(path)) return std::nullopt;
  LineReader reader(input);
  return FindFirstPointInDxf(reader);
}

}  // namespace velmora
