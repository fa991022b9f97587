// Element identities and attached data resolved through the open drawing.
#include <gtest/gtest.h>

#include <map>

#include "drawing/ElementIds.h"
#include "drawing/XDataValues.h"

namespace velmora {
namespace {

// Answers lookups from two maps and records in asked each file position queried, in order, so the
// test can see which ids were taken as positions.
class FakeDrawing : public ElementLookup {
 public:
  std::map<std::int64_t, std::string> ids;
  std::map<std::string, std::string> xdata;
  std::vector<std::int64_t> asked;

  std::optional<std::string> IdAtFilePosition(std::int64_t position) override {
    asked.push_back(position);
    const auto found = ids.find(position);
    if (found == ids.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> XDataOf(const std::string& id) override {
    const auto found = xdata.find(id);
    if (found == xdata.end()) return std::nullopt;
    return found->second;
  }
};

TEST(ElementIds, FilePositionsBecomeElementIdsWithTheirAttachedData) {
  CmEntities group;
  // Only "1024" and " 2048 " resolve, spaces accepted; "-5", "A0" and the empty name are never
  // asked for, and "4096" is asked but unknown, so those four keep their names.
  const char* names[] = {"1024", " 2048 ", "-5", "A0", "", "4096"};
  for (const char* name : names) {
    auto text = std::make_unique<CmTextEntity>();
    text->ElementId = name;
    text->XData = "old";
    group.Add(std::move(text));
  }
  FakeDrawing drawing;
  drawing.ids = {{1024, "77001"}, {2048, "77002"}};
  // Only 77001 has attached data, so the second entity keeps "old" though its id changed.
  drawing.xdata = {{"77001", "nr=1"}};
  ResolveElementIds(group, drawing);

  EXPECT_EQ(drawing.asked, (std::vector<std::int64_t>{1024, 2048, 4096}));
  const struct {
    std::string id, xdata;
  } expected[] = {{"77001", "nr=1"}, {"77002", "old"}, {"-5", "old"}, {"A0", "old"}, {"", "old"}, {"4096", "old"}};
  for (std::size_t i = 0; i < group.Count(); ++i) {
    EXPECT_EQ(group.GetEntity(i)->ElementId, expected[i].id) << i;
    EXPECT_EQ(group.GetEntity(i)->XData, expected[i].xdata) << i;
  }
}

TEST(ElementIds, AttachedDataValuesJoined) {
  // The first value names the application and is dropped; ZELMAT values are concatenated, MSG40
  // brace groups become key=value pairs joined by ';', and any other name keeps braces and values
  // as they are.
  EXPECT_EQ(JoinXDataValues("ZELMAT", {"ZELMAT", "ab", "cd"}), "abcd");
  EXPECT_EQ(JoinXDataValues("ZELMAT", {"ZELMAT"}), "");
  EXPECT_EQ(JoinXDataValues("MSG40", {"MSG40", "{", "NR", "12", "}", "{", "KOD", "3A", "}"}), "NR=12;KOD=3A");
  EXPECT_EQ(JoinXDataValues("MSG40", {"MSG40"}), "");
  EXPECT_EQ(JoinXDataValues("OTHER", {"OTHER", "{", "x", "}"}), "{x}");
}

}  // namespace
}  // namespace velmora
