#pragma once
// What MicroStation BASIC macros use to change elements in place: an element's
// centroid, its points set back, move, rotate and scale about a point, its cell
// name and rotation matrix (MbeMatrix3d), the element type constants, and the
// design file's end and global origin in units of resolution.
//
// The design plane is 2^32 units of resolution across; its global origin is
// where the coordinates 0,0 lie. The simulator keeps coordinates in master
// units and the global origin as the coordinates of the plane's lower-left
// corner; the key-in "GO=x,y" gives that corner the coordinates x, y, and every
// element's coordinates follow.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BasicMacro.h"
#include "CadSession.h"

namespace cadsim {

inline constexpr double kUorsPerMasterUnit = 1000;
inline constexpr double kHalfDesignPlaneUors = 2147483648.0;  // 2^31

class MbeEdits {
 public:
  explicit MbeEdits(CadSession& session) : s_(session) {}
  // A member of MbeElement (the element at `index`, -1 when none is loaded),
  // MbeMatrix3d, MbeDgnInfo or MbeCurrentTransform; nullopt for other names.
  std::optional<BasicValue> Call(const std::string& name, std::vector<BasicValue>& args, int index);
  std::optional<BasicValue> Property(const std::string& name) const;

 private:
  bool RasterAttachment(const Entity& e) const;
  std::optional<BasicValue> Rotation(const Entity* e, std::vector<BasicValue>& args);

  CadSession& s_;
  std::map<int, std::vector<double>> matrices_;  // MbeMatrix3d object -> rows
};

// "GO=x,y" (the key-in's text after "GO="); false when it is not two numbers.
bool SetGlobalOrigin(CadSession& session, const std::string& coordinates);

// MicroStation writes each change to the design file as it is made: a design
// that a macro, a key-in or its raster manager changed is saved (a read-only
// one says so on the command line).
void WriteDesignChanges(CadSession& session);

}  // namespace cadsim
