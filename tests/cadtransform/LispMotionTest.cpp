// The LISP tail of the ActiveX walk run by the simulator's interpreter: the
// text moves, turns and scales an entity exactly as the ActiveX calls do.
#include <gtest/gtest.h>

#include "CadSession.h"
#include "cadtransform/LispMotion.h"

namespace velmora::cadtransform {
namespace {

// Checks that LispMotionText, started at step firstStep, finishes a RigidMotion's move, rotate and
// scale just as the simulator's Move, Rotate and Scale calls do. For each firstStep from 0 to 2,
// one session does the steps before firstStep by calls and the rest by typing the generated LISP
// into its interpreter, while the other does all three steps by calls. The arc's centre, start
// angle and radius must then agree. The text holds one "(command" per remaining step, 3 −
// firstStep, and the transcript must not report incomplete input. A motion with neither rotation
// nor scale, started at step 1, gives empty text.
TEST(LispMotion, TheTextDoesWhatTheActiveXCallsDo) {
  RigidMotion motion;
  motion.ok = true;
  motion.base = {7424300, 5548100, 0};
  motion.target = {574123.456789, 244321.987654, 0};
  motion.rotate = true;
  motion.rotation = 0.0267;
  motion.scale = true;
  motion.factor = 0.99981;
  for (int firstStep : {0, 1, 2}) {
    SCOPED_TRACE(firstStep);
    cadsim::CadSession byLisp, byCalls;
    cadsim::Entity arc;
    arc.type = "ARC";
    arc.points = {{7424300, 5548120, 0, 0}};
    arc.radius = 20, arc.startAngle = 0.2, arc.endAngle = 1.5;
    const std::string handle = byLisp.Document().Add(arc).handle;
    byCalls.Document().Add(arc);
    // the steps before `firstStep` were done through ActiveX
    cadsim::Drawing& d = byCalls.Document();
    const cadsim::Point3 base{motion.base.x, motion.base.y, 0}, target{motion.target.x, motion.target.y, 0};
    d.Move(handle, base, target);
    d.Rotate(handle, target, motion.rotation);
    d.Scale(handle, target, motion.factor);
    cadsim::Drawing& l = byLisp.Document();
    if (firstStep > 0) l.Move(handle, base, target);
    if (firstStep > 1) l.Rotate(handle, target, motion.rotation);

    const QString text = LispMotionText(QString::fromStdString(handle), motion, firstStep);
    EXPECT_EQ(text.count(QStringLiteral("(command")), 3 - firstStep);
    byLisp.Type(text.toStdString());
    EXPECT_EQ(byLisp.Transcript().find("incomplete"), std::string::npos) << byLisp.Transcript();
    const cadsim::Entity &a = l.entities[0], &b = d.entities[0];
    EXPECT_NEAR(a.points[0].x, b.points[0].x, 1e-5);
    EXPECT_NEAR(a.points[0].y, b.points[0].y, 1e-5);
    EXPECT_NEAR(a.startAngle, b.startAngle, 1e-9);
    EXPECT_NEAR(a.radius, b.radius, 1e-9);
  }
  RigidMotion moveOnly = motion;
  moveOnly.rotate = moveOnly.scale = false;
  EXPECT_TRUE(LispMotionText("1F", moveOnly, 1).isEmpty());
}

}  // namespace
}  // namespace velmora::cadtransform
