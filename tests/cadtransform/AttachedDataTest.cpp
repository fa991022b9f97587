// The program's attached data of AutoCAD entities: the extended data of an
// application read through the simulator's object model.
#include "SimulatorFixture.h"

#include "cadlink/AttachedData.h"
#include "cadlink/CadExchange.h"
#include "support/TestFolders.h"

namespace velmora::test {
namespace {

// Adds nothing to SimulatedAutoCad; the test uses its Open, Link and the connection it sets up.
class AutoCadAttachedData : public SimulatedAutoCad {};

TEST_F(AutoCadAttachedData, ValuesAfterTheApplicationNameAndMsg40AsPairs) {
  cadsim::Drawing d;
  // Adds a two-point LINE that carries extended data of the given application and returns its
  // handle, so each case can find the entity again.
  const auto add = [&d](const char* app, std::vector<std::string> texts) {
    cadsim::Entity e;
    e.type = "LINE";
    e.points = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    e.xdataApp = app;
    e.xdataTexts = std::move(texts);
    return d.Add(e).handle;
  };
  // The texts "road " and "7" are expected back joined with no separator, as "road 7".
  const std::string road = add("ZELMAT", {"road ", "7"});
  // Between the braces the texts alternate name and value, and are expected back as
  // "nr=12;rodzaj=słup".
  const std::string pairs = add("MSG40", {"{", "nr", "12", "rodzaj", "słup", "}"});
  Open(d, (MakeScratchFolder("xdata") / "plan.dxf").string());
  cadlink::CadLink& link = Link();
  link.platform = 12;
  // This must be set before OpenCadConnection; with it off, the check at the end finds no data at
  // all.
  link.settings.useAxAuto = true;
  ASSERT_TRUE(link.OpenCadConnection());
  const auto entity = [&link](const std::string& handle) {
    return link.Exchange().ElementFromHandle(QString::fromStdString(handle), 0);
  };
  struct Case {
    std::string handle;
    const char* app;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {road, "ZELMAT", true, "road 7"},
      {pairs, "MSG40", true, "nr=12;rodzaj=słup"},
      {road, "MSG40", true, ""},  // no data of that application
  };
  for (const Case& c : cases) {
    const cadlink::AttachedData data = cadlink::ReadXData(link, entity(c.handle), QString::fromLatin1(c.app));
    EXPECT_EQ(data.found, c.found) << c.app;
    EXPECT_EQ(data.text, c.text) << c.app;
  }
  link.settings.useAxAuto = false;
  // The ZELMAT data is still on the entity, yet with useAxAuto off ReadXData reports it as not
  // found.
  EXPECT_FALSE(cadlink::ReadXData(link, entity(road), QStringLiteral("ZELMAT")).found);
  link.CloseCadConnection();
}

}  // namespace
}  // namespace velmora::test
