#pragma once
// The MicroStation BASIC macro of the drawing transformation: run once to
// write every element's coordinates to a file (analysis) and once to read the
// transformed values back and apply them (transformation).
#include <QString>
#include <QStringList>

#include "drawing/DrawingTransformOptions.h"

namespace velmora::cadtransform {

enum class BasicMacroMode { Analysis, Transformation };

QStringList BasicTransformMacro(BasicMacroMode mode, const QString& file, const DrawingTransformOptions& options);

}  // namespace velmora::cadtransform
