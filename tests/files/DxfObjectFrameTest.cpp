#include <gtest/gtest.h>

#include "files/DxfObjectFrame.h"

namespace velmora {
namespace {

struct FrameCase {
  const char* name;
  DxfVector extrusion;
  DxfVector inFrame;
  DxfVector world;
};

// Axes by the arbitrary axis algorithm: N near the world z axis takes
// Ax = Wy × N, any other N takes Ax = Wz × N; Ay = N × Ax.
TEST(DxfObjectFrame, ConvertsByTheArbitraryAxisAlgorithm) {
  const FrameCase cases[] = {
      {"world", {0, 0, 1}, {1, 2, 3}, {1, 2, 3}},
      {"mirrored: x points west", {0, 0, -1}, {1, 2, 3}, {-1, 2, -3}},
      {"a wall facing east", {1, 0, 0}, {1, 2, 3}, {3, 1, 2}},
      {"an unnormalised direction", {0, 0, -5}, {1, 2, 3}, {-1, 2, -3}},
      {"no direction: the world", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const FrameCase& c : cases) {
    const DxfObjectFrame frame(c.extrusion);
    const DxfVector w = frame.ToWorld(c.inFrame);
    EXPECT_NEAR(w.x, c.world.x, 1e-12) << c.name;
    EXPECT_NEAR(w.y, c.world.y, 1e-12) << c.name;
    EXPECT_NEAR(w.z, c.world.z, 1e-12) << c.name;
    const DxfVector back = frame.FromWorld(w);
    EXPECT_NEAR(back.x, c.inFrame.x, 1e-12) << c.name;
    EXPECT_NEAR(back.y, c.inFrame.y, 1e-12) << c.name;
    EXPECT_NEAR(back.z, c.inFrame.z, 1e-12) << c.name;
  }
  EXPECT_TRUE(DxfObjectFrame({0, 0, 2}).IsWorld());
  EXPECT_FALSE(DxfObjectFrame({0, 0, -1}).IsWorld());
  // Within 1/64 of the z axis the world y axis gives Ax: a slightly tilted
  // plane keeps its x axis near east.
  const DxfVector east = DxfObjectFrame({0.01, 0, 1}).ToWorld({1, 0, 0});
  EXPECT_NEAR(east.x, 1, 1e-3);
  EXPECT_NEAR(east.y, 0, 1e-12);
}

}  // namespace
}  // namespace velmora
