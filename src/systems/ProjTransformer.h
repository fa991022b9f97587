#pragma once
// The PROJ side of the engine: two definitions ("+proj=..." texts) initialised
// as coordinate reference systems in slot 1 (source) and slot 2 (target), and
// the transformation of one point from slot 1 to slot 2.
//
// Datum handling is that of the classic pj_transform interface: when both ends
// carry datum parameters (+towgs84, +nadgrids, a +datum name, a catalogued
// datum) the point goes through WGS 84 (the +towgs84 Helmert of each end);
// when either end carries none, no datum shift is made at all, only the
// geodetic latitude and longitude are handed over from one ellipsoid to the
// other.
//
// Coordinates at this boundary are in the program's geodetic order: X first
// (northing, or latitude), Y second (easting, or longitude); angles are
// degrees, lengths are in the units of the definition. The swap to PROJ's
// (easting, northing) order happens inside and nowhere else.
#include <memory>
#include <string>

namespace velmora {

class ProjTransformer {
 public:
  ProjTransformer();
  ~ProjTransformer();
  ProjTransformer(const ProjTransformer&) = delete;
  ProjTransformer& operator=(const ProjTransformer&) = delete;

  static constexpr int kSourceSlot = 1;
  static constexpr int kTargetSlot = 2;

  // Frees the slot's handle and initialises it from `definition`. On failure
  // the slot stays empty and `error` receives the library's own message.
  bool SetDefinition(int slot, const std::string& definition, std::string& error);
  bool HasDefinition(int slot) const;
  // True when the definition in the slot is a geographic (latitude,
  // longitude) system; false for projected ones and for an empty slot.
  bool IsGeographic(int slot) const;

  // Builds the transformation from slot 1 to slot 2 (both must be set). On
  // failure `error` receives the library's message.
  bool PrepareOperation(std::string& error);

  // Transforms one point in place, X (northing/latitude), Y (easting/longitude).
  // Prepares the operation on first use. Returns false, leaving X and Y as
  // they were, when there is no operation or PROJ cannot transform the point
  // (its result is not finite).
  bool Transform(double& X, double& Y);

  // Frees both slots and the operation; library errors are ignored.
  void Release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora
