#pragma once
// The members of the TurboCAD, DesignCAD and CorelDRAW object models that the
// link's picking and view control call: interactive picks, the view and its
// coordinates, bounding boxes. AutomationModel asks here first for a document
// or application member of those platforms; nothing means "not one of these".
//
// Output arguments come back as an array: the method's own result first (when
// it has one), then the output arguments in their order.
#include <optional>

#include "AutomationModel.h"

namespace cadsim {

std::optional<velmora::cadlink::LinkResult> PlatformDocumentGet(
    SimContext& c, const QString& name, const velmora::cadlink::VariantList& args);
std::optional<velmora::cadlink::LinkResult> PlatformDocumentSet(
    SimContext& c, const QString& name, const velmora::cadlink::Variant& value);
std::optional<velmora::cadlink::LinkResult> PlatformDocumentCall(
    SimContext& c, const QString& name, const velmora::cadlink::VariantList& args);
std::optional<velmora::cadlink::LinkResult> PlatformApplicationGet(
    SimContext& c, const QString& name, const velmora::cadlink::VariantList& args);

}  // namespace cadsim
