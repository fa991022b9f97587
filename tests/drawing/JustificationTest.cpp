// Text justification: the CAD programs' numbers as model codes.
#include <gtest/gtest.h>

#include "drawing/Justification.h"

namespace velmora {
namespace {

TEST(Justification, MicroStationNumbers) {
  const std::pair<int, int> cases[] = {
      {0, 0},   {3, 0},   {1, 24},  {4, 24},  {6, 6},   {7, 30},  {8, 31}, {9, 2}, {12, 2},
      {10, 26}, {13, 26}, {11, 27}, {14, 27}, {16, 8},  {20, 14}, {24, 10},
      {2, 25},  {5, 25},  {15, 25}, {-1, 25}, {101, 25},
  };
  for (const auto& [number, code] : cases) EXPECT_EQ(MapDumpJustification(number), code) << number;
}

TEST(Justification, AutoCadTextByHorizontalAndVertical) {
  const int table[3][4] = {{25, 8, 24, 0}, {31, 14, 30, 6}, {27, 10, 26, 2}};
  for (int h = 0; h < 3; ++h)
    for (int v = 0; v < 4; ++v) EXPECT_EQ(MapTextJustification(h, v), table[h][v]) << h << " " << v;
  for (int v : {-1, 0, 3, 9}) EXPECT_EQ(MapTextJustification(4, v), 30) << "middle " << v;
  for (int h : {3, 5, -2}) EXPECT_EQ(MapTextJustification(h, 2), 25) << "other horizontal " << h;
  EXPECT_EQ(MapTextJustification(1, 4), std::nullopt);
  EXPECT_EQ(MapTextJustification(0, -1), std::nullopt);
}

TEST(Justification, AutoCadMTextAttachmentPoints) {
  const int codes[] = {0, 6, 2, 24, 30, 26, 8, 14, 10};
  for (int point = 1; point <= 9; ++point) EXPECT_EQ(MapMTextAttachment(point), codes[point - 1]) << point;
  EXPECT_EQ(MapMTextAttachment(0), std::nullopt);
  EXPECT_EQ(MapMTextAttachment(10), std::nullopt);
}

TEST(Justification, ClassicNumberFromTheSampleTextsGeometry) {
  // Sample range (0,0)-(6,2), centre (3,1); character height 2: tolerance 0.1.
  const CadPoint3 low{0, 0, 0}, high{6, 2, 0};
  const struct {
    CadPoint3 origin;
    int number;
  } cases[] = {
      {{3.05, 1, 0}, 7},        // at the centre
      {{0.05, 0.05, 0}, 2},     // lower left
      {{6, 0.09, 0}, 11},       // lower right
      {{3, 0, 0}, 8},           // bottom centre
      {{3, 5, 0}, 6},           // straight above
      {{9, 1, 0}, 10},          // straight right (100 grads)
      {{9, 4, 0}, 9},           // upper right
      {{9, -2, 0}, 24},         // lower right, away
      {{3, -5, 0}, 20},         // straight below
      {{-3, -5, 0}, 16},        // lower left, away
      {{-9, 1, 0}, 1},          // straight left (300 grads)
      {{-9, 4, 0}, 0},          // upper left
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeriveClassicJustification(c.origin, low, high, 2), c.number) << c.origin.x << " " << c.origin.y;
  // Read back through the element dump's mapping: left-baseline and right-middle.
  EXPECT_EQ(MapDumpJustification(DeriveClassicJustification({0.05, 0.05, 0}, low, high, 2)), 25);
  EXPECT_EQ(MapDumpJustification(DeriveClassicJustification({9, 1, 0}, low, high, 2)), 26);
}

}  // namespace
}  // namespace velmora
