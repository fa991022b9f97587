#pragma once
// Shared pieces of the file fuzz targets: a transformation that moves or
// refuses points depending on their value, and a source that hands out bytes
// in small pieces so lines straddle read boundaries.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "common/PointTransform.h"
#include "files/LineReader.h"

namespace velmora::fuzz {

class EitherTransform : public PointTransform {
 public:
  EitherTransform(ExtentWindow window, bool refuseAll, bool degrees, ExtentWindow targetArea = {})
      : window_(window), targetArea_(targetArea), refuseAll_(refuseAll), degrees_(degrees) {}
  ExtentWindow Window() const override { return window_; }
  ExtentWindow TargetArea() const override { return targetArea_; }
  bool ResultInDegrees() const override { return degrees_; }
  TransformedPoint Transform(double x, double y) override {
    if (refuseAll_ || !std::isfinite(x) || !std::isfinite(y)) return {};
    return {x * 0.5 - y, y * 1.5 + 3, true};
  }

 private:
  ExtentWindow window_;
  ExtentWindow targetArea_;
  bool refuseAll_;
  bool degrees_;
};

class PieceSource : public ByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(std::max<std::size_t>(step, 1)) {}
  long Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, step_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<long>(count);
  }
  std::string Error() const override { return {}; }

 private:
  std::string_view bytes_;
  std::size_t step_;
  std::size_t position_ = 0;
};

// The line ends of `text`, in order ("\r\n" as 'R', "\n" as 'N', a lone "\r" as 'C').
inline std::string LineEnds(std::string_view text) {
  std::string ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ends += (i > 0 && text[i - 1] == '\r') ? 'R' : 'N';
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ends += 'C';
  }
  return ends;
}

}  // namespace velmora::fuzz
