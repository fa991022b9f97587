#pragma once
// A point of a drawing in the CAD program's own axis order (x easting,
// y northing) and drawing units.
namespace velmora {

struct CadPoint3 {
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const CadPoint3&, const CadPoint3&) = default;
};

}  // namespace velmora
