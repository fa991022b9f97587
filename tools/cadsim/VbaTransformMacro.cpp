#include "VbaTransformMacro.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace cadsim {
namespace {

// The local rotation and scale at a point are measured with a second point
// this many drawing units to the north.
constexpr double kReferenceDistance = 10.0;
// A text or block counts as unrotated when |sin(rotation / 2)| is below this.
constexpr double kUnrotatedSine = 1e-10;
constexpr const char* kRequestName = "Transform";
constexpr std::size_t kRequestLines = 8;

bool Unrotated(double rotation) { return std::abs(std::sin(rotation / 2)) <= kUnrotatedSine; }

class Walk {
 public:
  Walk(Drawing& drawing, const VbaTransformRequest& request, const ServicePointFunction& service,
       VbaTransformOutcome& outcome)
      : d_(drawing), r_(request), service_(service), out_(outcome) {}

  // False when the service stopped answering.
  bool Entity(int index) {
    const cadsim::Entity& e = d_.entities[static_cast<std::size_t>(index)];
    const std::string& type = e.type;
    if (type == "LINE" || type == "LWPOLYLINE" || type == "POINT") return Vertices(index, index + 1);
    if (type == "POLYLINE") {
      int end = index + 1;
      while (end < static_cast<int>(d_.entities.size()) && d_.entities[static_cast<std::size_t>(end)].type == "VERTEX")
        ++end;
      return Vertices(index + 1, end);
    }
    if (e.points.empty()) return true;
    if (type == "IMAGE" && !r_.processImages) return true;
    if (type == "TEXT" || type == "MTEXT") {
      const bool rotate = !(r_.noRotateUnrotatedText && Unrotated(e.rotation));
      // A justified text stands at its alignment point.
      const bool aligned = type == "TEXT" && e.points.size() > 1 && (e.hJust != 0 || e.vJust != 0);
      return Rigid(e.handle, e.points[aligned ? 1 : 0], rotate, false);
    }
    if (type == "INSERT") {
      const bool rotate = !(r_.noRotateUnrotatedSymbol && Unrotated(e.rotation));
      return Rigid(e.handle, e.points[0], rotate, !r_.noScaleSymbol);
    }
    // Arcs and circles by their centre, rasters by their origin, anything
    // else by its first point: moved, turned and scaled as one body.
    return Rigid(e.handle, e.points[0], true, true);
  }

 private:
  // Every vertex of the records [first, end) on its own.
  bool Vertices(int first, int end) {
    for (int i = first; i < end; ++i) {
      cadsim::Entity& e = d_.entities[static_cast<std::size_t>(i)];
      for (Vertex& v : e.points) {
        const auto p = service_(v.y, v.x);
        if (!p) return false;
        if (!p->ok) {
          ++out_.pointsLeft;
          continue;
        }
        v.x = p->y;
        v.y = p->x;
        ++out_.points;
        d_.modified = true;
      }
    }
    return true;
  }

  // Moved from its reference point to the transformed one, turned and scaled
  // there by the local rotation and scale; left as it was when the service
  // refuses either point.
  bool Rigid(const std::string& handle, const Vertex at, bool rotate, bool scale) {
    const auto a = service_(at.y, at.x);
    if (!a) return false;
    const auto b = service_(at.y + kReferenceDistance, at.x);
    if (!b) return false;
    if (!a->ok || !b->ok) {
      out_.pointsLeft += (a->ok ? 0 : 1) + (b->ok ? 0 : 1);
      return true;
    }
    const Point3 target{a->y, a->x, at.z};
    d_.Move(handle, {at.x, at.y, at.z}, target);
    const double theta = -std::atan2(b->y - a->y, b->x - a->x);
    const double factor = std::hypot(b->y - a->y, b->x - a->x) / kReferenceDistance;
    if (rotate) d_.Rotate(handle, target, theta);
    if (scale) d_.Scale(handle, target, factor);
    out_.points += 2;
    return true;
  }

  Drawing& d_;
  const VbaTransformRequest& r_;
  const ServicePointFunction& service_;
  VbaTransformOutcome& out_;
};

}  // namespace

std::optional<VbaTransformRequest> ParseVbaTransformRequest(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < kRequestLines || lines[0] != kRequestName) return std::nullopt;
  const auto flag = [&lines](std::size_t i) { return lines[i] == "1"; };
  VbaTransformRequest request;
  request.windowHandle = lines[1];
  request.abortFlagPath = lines[2];
  request.processXrefs = flag(3);
  request.processImages = flag(4);
  request.noRotateUnrotatedText = flag(5);
  request.noRotateUnrotatedSymbol = flag(6);
  request.noScaleSymbol = flag(7);
  return request;
}

VbaTransformOutcome TransformDrawingByService(Drawing& drawing, const VbaTransformRequest& request,
                                              const ServicePointFunction& service) {
  VbaTransformOutcome outcome;
  // By handle: the list of main entities as it was when the macro started.
  const std::vector<int> main = drawing.MainEntities();
  Walk walk(drawing, request, service, outcome);
  for (int index : main) {
    std::error_code ignored;
    if (!request.abortFlagPath.empty() && std::filesystem::exists(request.abortFlagPath, ignored)) {
      outcome.aborted = true;
      break;
    }
    ++outcome.entities;
    if (!walk.Entity(index)) {
      outcome.error = "the point service stopped answering";
      break;
    }
  }
  return outcome;
}

bool RunTransformMacro(CadSession& session, const std::string& folder) {
  std::ifstream file(folder + "Kadrix_in.tmp", std::ios::binary);
  if (!file) return false;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto request = ParseVbaTransformRequest(text);
  if (!request) return false;
  PointServiceClient client;
  VbaTransformOutcome outcome;
  outcome.error = client.Connect();
  if (outcome.error.empty()) {
    outcome = TransformDrawingByService(session.Document(), *request,
                                        [&client](double X, double Y) { return client.Transform(X, Y); });
  }
  session.Write("Transform: " + std::to_string(outcome.points) + " points, " + std::to_string(outcome.pointsLeft) +
                " left" + (outcome.aborted ? ", aborted" : "") +
                (outcome.error.empty() ? std::string() : ", " + outcome.error) + "\n");
  return true;
}

}  // namespace cadsim
