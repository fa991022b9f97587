#include "systems/ProjTransformer.h"

#include <proj.h>

#include <cctype>
#include <cmath>
#include <string_view>

#include "systems/ProjDatums.h"

namespace velmora {
namespace {

// The item that makes PROJ read a "+proj=..." text as a coordinate reference
// system rather than as a coordinate operation.
constexpr std::string_view kCrsTypeItem = "+type=crs";

// Deleters for the library's objects; errors while freeing are ignored.
struct PjDeleter {
  void operator()(PJ* object) const {
    if (object) proj_destroy(object);
  }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const {
    if (context) proj_context_destroy(context);
  }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool IsBound(const PJ* crs) { return proj_get_type(crs) == PJ_TYPE_BOUND_CRS; }

}  // namespace

struct ProjTransformer::State {
  std::unique_ptr<PJ_CONTEXT, ContextDeleter> context{proj_context_create()};
  PjPtr slots[2];
  PjPtr operation;
  std::string lastLogMessage;

  static void Log(void* data, int level, const char* message) {
    if (level == PJ_LOG_ERROR && message) static_cast<State*>(data)->lastLogMessage = message;
  }

  State() {
    if (context) {
      proj_log_func(context.get(), this, &State::Log);
      proj_log_level(context.get(), PJ_LOG_ERROR);
      proj_context_set_enable_network(context.get(), 0);
    }
  }

  // The library's message for its current error: the line it logged (which
  // names the error and its cause), else the text of its error number.
  std::string ErrorText(const PJ* object) {
    if (!lastLogMessage.empty()) return lastLogMessage;
    int code = object ? proj_errno(object) : 0;
    if (code == 0) code = proj_context_errno(context.get());
    const char* message = code != 0 ? proj_context_errno_string(context.get(), code) : nullptr;
    return message ? message : "PROJ: nieznany błąd";
  }

  // The system without its +towgs84/+nadgrids binding to WGS 84.
  PjPtr BaseOf(const PJ* crs) {
    if (IsBound(crs)) return PjPtr(proj_get_source_crs(context.get(), crs));
    return PjPtr(proj_clone(context.get(), crs));
  }

  // True when the system carries datum parameters in the classic sense: a
  // binding to WGS 84 (+towgs84, +nadgrids) or a named datum.
  bool CarriesDatum(const PJ* crs) {
    if (IsBound(crs)) return true;
    PjPtr datum(proj_crs_get_datum_forced(context.get(), crs));
    if (!datum) return false;
    if (proj_get_id_auth_name(datum.get(), 0)) return true;
    const char* name = proj_get_name(datum.get());
    return name && !StartsWithNoCase(name, "unknown");
  }
};

ProjTransformer::ProjTransformer() : state_(std::make_unique<State>()) {}

ProjTransformer::~ProjTransformer() { Release(); }

bool ProjTransformer::SetDefinition(int slot, const std::string& definition, std::string& error) {
  error.clear();
  if (slot != kSourceSlot && slot != kTargetSlot) return false;
  PjPtr& held = state_->slots[slot - 1];
  held.reset();
  state_->operation.reset();
  if (!state_->context) {
    error = "PROJ: brak kontekstu biblioteki";
    return false;
  }
  state_->lastLogMessage.clear();

  std::string text = ExpandClassicDatum(definition);
  if (!text.empty() && text.front() == '+' && text.find(kCrsTypeItem) == std::string::npos) {
    text += ' ';
    text += kCrsTypeItem;
  }
  PjPtr crs(proj_create(state_->context.get(), text.c_str()));
  if (!crs) {
    error = state_->ErrorText(nullptr);
    return false;
  }
  if (!proj_is_crs(crs.get())) {
    error = "PROJ: definicja nie określa układu współrzędnych";
    return false;
  }
  held = std::move(crs);
  return true;
}

bool ProjTransformer::HasDefinition(int slot) const {
  if (slot != kSourceSlot && slot != kTargetSlot) return false;
  return static_cast<bool>(state_->slots[slot - 1]);
}

bool ProjTransformer::IsGeographic(int slot) const {
  if (!HasDefinition(slot)) return false;
  PjPtr base = state_->BaseOf(state_->slots[slot - 1].get());
  if (!base) return false;
  const PJ_TYPE type = proj_get_type(base.get());
  return type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
}

bool ProjTransformer::PrepareOperation(std::string& error) {
  error.clear();
  state_->operation.reset();
  if (!HasDefinition(kSourceSlot) || !HasDefinition(kTargetSlot)) {
    error = "PROJ: brak definicji układu";
    return false;
  }
  PJ_CONTEXT* context = state_->context.get();
  state_->lastLogMessage.clear();
  const PJ* source = state_->slots[0].get();
  const PJ* target = state_->slots[1].get();

  // Through WGS 84 only when both ends carry datum parameters; otherwise the
  // two systems without their bindings, which PROJ joins without any shift.
  PjPtr sourceUsed;
  PjPtr targetUsed;
  if (!(state_->CarriesDatum(source) && state_->CarriesDatum(target))) {
    sourceUsed = state_->BaseOf(source);
    targetUsed = state_->BaseOf(target);
    source = sourceUsed.get();
    target = targetUsed.get();
  }
  PjPtr operation;
  if (source && target) {
    operation.reset(proj_create_crs_to_crs_from_pj(context, source, target, nullptr, nullptr));
  }
  if (!operation) {
    error = state_->ErrorText(nullptr);
    return false;
  }
  // Easting (longitude) first and degrees for angles at both ends.
  PjPtr normalised(proj_normalize_for_visualization(context, operation.get()));
  if (!normalised) {
    error = state_->ErrorText(operation.get());
    return false;
  }
  state_->operation = std::move(normalised);
  return true;
}

bool ProjTransformer::Transform(double& X, double& Y) {
  if (!state_->operation) {
    std::string ignored;
    if (!PrepareOperation(ignored)) return false;
  }
  PJ* operation = state_->operation.get();
  proj_errno_reset(operation);
  // PROJ's order: x = easting (longitude), y = northing (latitude); no height.
  const PJ_COORD in = proj_coord(Y, X, 0, 0);
  const PJ_COORD out = proj_trans(operation, PJ_FWD, in);
  const double x = out.xyzt.x;
  const double y = out.xyzt.y;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;  // PROJ marks failures with HUGE_VAL
  X = y;
  Y = x;
  return true;
}

void ProjTransformer::Release() {
  if (!state_) return;
  state_->operation.reset();
  state_->slots[0].reset();
  state_->slots[1].reset();
}

}  // namespace velmora
