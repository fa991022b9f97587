// MicroStation's view key-ins in the simulator, as the link's zoom sends them:
// "PAN VIEW" with a point or followed by a macro's data point, and
// "WINDOW AREA EXTENDED" with two points in one key-in list.
#include <gtest/gtest.h>

#include "CadSession.h"
#include "MbeObjects.h"

namespace cadsim {
namespace {

TEST(ViewKeyins, PanAndWindowAreaMoveTheView) {
  CadSession session;
  session.keyinList = true;
  session.Type("WINDOW AREA EXTENDED;xy=100.0000,200.0000;xy=300.0000,260.0000;reset\r");
  EXPECT_DOUBLE_EQ(session.View().centreX, 200);
  EXPECT_DOUBLE_EQ(session.View().centreY, 230);
  EXPECT_DOUBLE_EQ(session.View().height, 150);  // the 200 wide window, 3 high for 4 wide

  // The zoom macro: PAN VIEW without a point, then its data point.
  const std::string error = RunMicroStationMacro(
      session,
      "Sub main\nDim Point As MbePoint\nMbeWritePrompt  \"Kliknij\"\nMbeSendCommand \"PAN VIEW 1\"\n"
      "Point.x = 5600200.500000#\nPoint.y = -7500100.250000#\nPoint.z = 0.0#\n"
      "MbeSendDataPoint Point, 1%\nEnd Sub\n");
  EXPECT_EQ(error, "");
  EXPECT_DOUBLE_EQ(session.View().centreX, 5600200.5);
  EXPECT_DOUBLE_EQ(session.View().centreY, -7500100.25);

  // A data point with no view command running leaves the view alone.
  session.DataPoint({1, 2, 0});
  EXPECT_DOUBLE_EQ(session.View().centreX, 5600200.5);
  session.Type("nocommand\r");
  EXPECT_EQ(session.Transcript().find("Unknown"), std::string::npos) << session.Transcript();
}

}  // namespace
}  // namespace cadsim
