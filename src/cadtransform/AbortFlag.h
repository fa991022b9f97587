#pragma once
// The files by which the abort window and a drawing run talk: the run marks
// itself with "KadrixTrans_op.tmp" (the abort window shows while it exists)
// and the abort button creates "KadrixTrans_br.tmp".
#include <QString>
#include <functional>

namespace velmora::cadtransform {

inline constexpr const char* kRunMarkerFile = "KadrixTrans_op.tmp";
inline constexpr const char* kAbortFlagFile = "KadrixTrans_br.tmp";

// Full paths in the CAD link's exchange folder (empty when it may not be used).
QString RunMarkerPath();
QString AbortFlagPath();

// Asked between elements and between files: true when the run is to stop.
using AbortTest = std::function<bool()>;
// The test by the abort flag file.
AbortTest AbortFlagTest();

}  // namespace velmora::cadtransform
