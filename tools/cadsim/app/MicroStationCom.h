#pragma once
// MicroStation V8's object model (platform 2) as far as the CAD link walks it:
// the active model reference with its scans, selection and element look-ups,
// element scan criteria, the drawing's records as elements, sample text
// elements and the calls that change elements. AutomationModel asks here
// first for an application member of platform 2; nothing means "not one of
// these". docs/cadsim-microstation.md says how the drawing maps to elements.
#include <optional>

#include "AutomationModel.h"

namespace cadsim {

// UORs per master unit of the simulated design file (text sizes are in UORs).
inline constexpr double kSimUorsPerMasterUnit = 1000;

std::optional<velmora::cadlink::LinkResult> MicroStationApplicationGet(
    SimContext& c, const QString& name, const velmora::cadlink::VariantList& args);
std::optional<velmora::cadlink::LinkResult> MicroStationApplicationCall(
    SimContext& c, const QString& name, const velmora::cadlink::VariantList& args);

}  // namespace cadsim
