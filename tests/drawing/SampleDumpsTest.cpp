// Whole sample dumps (also the fuzz targets' seeds): every kind of record in
// one file, read in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/ElementDump.h"
#include "drawing/LispDump.h"

namespace velmora {
namespace {

std::vector<CmKind> KindsOf(const std::unique_ptr<CmEntities>& entities) {
  std::vector<CmKind> kinds;
  if (entities)
    for (const auto& e : entities->Items) kinds.push_back(e->Kind());
  return kinds;
}

TEST(SampleDumps, ElementDumpOfEveryKind) {
  const auto read = ReadElementDump(std::string(VELMORA_TEST_DATA) + "/drawing/element-sample.dump");
  // shape, text, arc, complex string with an arc, anonymous cell of two lines, cell
  EXPECT_EQ(KindsOf(read), (std::vector<CmKind>{CmKind::Polyline, CmKind::Text, CmKind::Arc, CmKind::Polyarc,
                                                CmKind::Polyline, CmKind::Symbol}));
}

TEST(SampleDumps, LispDumpOfEveryKind) {
  const auto read = ReadLispDump(std::string(VELMORA_TEST_DATA) + "/drawing/lisp-sample.dump");
  // line, bulged light polyline, polyline with vertices, insert with an
  // attribute, mirrored arc, circle, text, mtext, point, multiline
  EXPECT_EQ(KindsOf(read), (std::vector<CmKind>{CmKind::Polyline, CmKind::Polyarc, CmKind::Polyarc, CmKind::Symbol,
                                                CmKind::Arc, CmKind::Circle, CmKind::Text, CmKind::Text,
                                                CmKind::Symbol, CmKind::Polyline}));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<const CmPolyarcEntity&>(*read->GetEntity(2)).Vertices.size(), 2u);
  EXPECT_EQ(static_cast<const CmSymbolEntity&>(*read->GetEntity(3)).Attributes.Count(), 1u);
  EXPECT_EQ(read->GetEntity(7)->XData, "NR=12");
  EXPECT_EQ(read->GetEntity(5)->XData, "id=7");
}

}  // namespace
}  // namespace velmora
