#pragma once
// What a piece of work (a text file, a DXF file, the clipboard, a drawing) needs
// from a prepared transformation: the window in which coordinates of the source
// system are recognised, whether results are degrees, and the point operation.
namespace velmora {

// Xmin < X < Xmax and Ymin < Y < Ymax; all four 0 means "no window" (every value fits).
struct ExtentWindow {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool IsEmpty() const { return xmin == 0 && ymin == 0 && xmax == 0 && ymax == 0; }
};

// Result of one point: (X', Y') in the geodetic order (X northing or latitude).
// On failure (an arithmetic fault, a non-finite result, a point PROJ cannot
// transform) x and y are 0 and ok is false: callers never write it as a result.
struct TransformedPoint {
  double x = 0;
  double y = 0;
  bool ok = false;
};

class PointTransform {
 public:
  virtual ~PointTransform() = default;
  // Where coordinates of the source system are recognised (empty: anywhere).
  virtual ExtentWindow Window() const = 0;
  // Where results of the target system belong (empty: no check). A result
  // outside it is not a coordinate of that system and is not written.
  virtual ExtentWindow TargetArea() const { return {}; }
  virtual bool ResultInDegrees() const = 0;
  virtual TransformedPoint Transform(double x, double y) = 0;
};

}  // namespace velmora
