#pragma once
namespace velmora {

// A point in the geodetic order: X the northing (or latitude), Y the easting.
struct PlanePoint {
  double x = 0;
  double y = 0;
};

}  // namespace velmora
