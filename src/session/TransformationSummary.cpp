/*
 * Joins the source and target names into a summary separated by line breaks, adding the
 * global-corrections line only when that flag is set.
 */
#include "session/TransformationSummary.h"

namespace velmora {

std::string SystemsSummary(const std::string& sourceName, const std::string& targetName,
                           bool globalCorrections) {
  std::string text = kSummarySourceLabel + sourceName + kSummaryLineBreak + kSummaryTargetLabel +
                     targetName;
  if (globalCorrections) {
    text += kSummaryLineBreak;
    text += kSummaryGlobalCorrections;
  }
  return text;
}

}  // namespace velmora
