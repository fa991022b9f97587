#pragma once
// The AutoLISP text that moves, turns and scales one entity by its handle:
// what the ActiveX walk sends at the end for entities ActiveX could not change.
#include <QString>

#include "drawing/EntityRules.h"

namespace velmora::cadtransform {

// The steps of `motion` from `firstStep` on (0 move, 1 rotate, 2 scale), each
// command ended by a carriage return; empty when no step is left.
QString LispMotionText(const QString& handle, const RigidMotion& motion, int firstStep = 0);

}  // namespace velmora::cadtransform
