/*
 * Builds the AutoLISP text that moves, rotates and scales one entity picked by its handle. The
 * entity is first put in a selection set ss. Then come a move from base to target, a rotate about
 * target and a scale about target, and finally ss is cleared. Coordinates are written with 6
 * decimals, the rotation and the factor with 12.
 */
#include "cadtransform/LispMotion.h"

#include "cadlink/ScriptStrings.h"
#include "common/Numbers.h"

namespace velmora::cadtransform {
namespace {

// Coordinates with 6 decimals, angles and factors with 12.
constexpr int kCoordinateDecimals = 6;
constexpr int kFactorDecimals = 12;

QString Coordinate(double value) {
  return QString::fromStdString(FormatRounded(kCoordinateDecimals, value));
}
QString Factor(double value) { return QString::fromStdString(FormatRounded(kFactorDecimals, value)); }

}  // namespace

QString LispMotionText(const QString& handle, const RigidMotion& motion, int firstStep) {
  // For example, firstStep 1 drops the move and keeps rotate and scale as motion allows; firstStep
  // 3 leaves no step, so the text is empty.
  const bool move = firstStep <= 0;
  const bool rotate = motion.rotate && firstStep <= 1;
  const bool scale = motion.scale && firstStep <= 2;
  if (!move && !rotate && !scale) return {};
  // The target ends the move and is the pivot of rotate and scale. This is why the steps keep this
  // order: the turn and the scale happen about where the move left the entity.
  const QString target = Coordinate(motion.target.x) + QLatin1Char(' ') + Coordinate(motion.target.y);
  QString text = QStringLiteral("(setq ss (ssadd))\r(ssadd (handent ") +
                 cadlink::LispString(handle) + QStringLiteral(") ss)\r");
  if (move) {
    text += QStringLiteral("(command \"_.move\" ss \"\" \"_non\" '(") + Coordinate(motion.base.x) +
            QLatin1Char(' ') + Coordinate(motion.base.y) + QStringLiteral(" 0.) \"_non\" '(") + target +
            QStringLiteral(" 0.))\r");
  }
  if (rotate) {
    // The empty string ends object selection, and "_non" stops object snap from pulling the typed
    // point. angtos writes the radian angle in the drawing's current angle units with 10 decimals,
    // so the rotate command reads it correctly.
    text += QStringLiteral("(command \"_.rotate\" ss \"\" \"_non\" '(") + target +
            QStringLiteral(" 0.) (angtos ") + Factor(motion.rotation) +
            QStringLiteral(" (getvar \"aunits\") 10))\r");
  }
  if (scale) {
    text += QStringLiteral("(command \"_.scale\" ss \"\" \"_non\" '(") + target + QLatin1Char(' ') +
            Coordinate(motion.target.z) + QStringLiteral(") \"") + Factor(motion.factor) +
            QStringLiteral("\")\r");
  }
  // Clearing ss releases the selection set once the commands have run.
  return text + QStringLiteral("(setq ss nil)\r");
}

}  // namespace velmora::cadtransform
