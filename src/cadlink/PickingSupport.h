#pragma once
// What the picking files share: the connection of one operation, guarded
// automation calls, points and output arguments of replies, and the platform
// groups. Internal to the picking operations.
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/PickingAnswers.h"
#include "cadlink/Platforms.h"
#include "common/Messages.h"

namespace velmora::cadlink::picking {

inline bool IsAutoCadFamily(int code) {
  return code == kAutoCadR14 || code == kAutoCad || code == kIntelliCad;
}
inline bool IsMicroStation(int code) { return code == kMicroStation7 || code == kMicroStation8; }

inline QString Message(const char* key) { return QString::fromStdString(TranslateMessage(key)); }

// Opens the connection for one operation by the link's pattern and closes it
// at the end when this operation opened it.
class Connection {
 public:
  explicit Connection(CadLink& link) : link_(link) {
    link_.EnsureCadLink();
    if (link_.platform != kNoPlatform) opened_ = link_.OpenCadConnection();
  }
  ~Connection() {
    if (opened_) link_.CloseCadConnection();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Alive() const {
    return link_.platform != kNoPlatform && link_.linkAlive && link_.connectionOpen;
  }

 private:
  CadLink& link_;
  bool opened_ = false;
};

// Runs `call`; false when an automation call in it failed.
inline bool Guarded(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

inline std::optional<CadXyz> PointOf(const Variant& value) {
  const VariantList& list = value.ToList();
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber()) return std::nullopt;
  const double z = list.size() > 2 ? list[2].ToDouble() : 0;
  const CadXyz p{list[0].ToDouble(), list[1].ToDouble(), z};
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  return p;
}

// Item `i` of a reply that carries output arguments as an array.
inline Variant Out(const Variant& reply, qsizetype i) {
  const VariantList& list = reply.ToList();
  return i < list.size() ? list[i] : Variant();
}

inline double Number(const Variant& value) {
  if (!value.IsNumber()) throw AutomationError(LinkError::BadArgs, QStringLiteral("not a number"));
  const double v = value.ToDouble();
  if (!std::isfinite(v)) throw AutomationError(LinkError::BadArgs, QStringLiteral("not finite"));
  return v;
}

inline PickedPoint FromCad(const CadXyz& p) { return {1, p.y, p.x, p.z}; }

inline PickedRectangle Normalised(double x1, double y1, double x2, double y2) {
  PickedRectangle r;
  r.result = 1;
  r.xMin = std::min(x1, x2);
  r.xMax = std::max(x1, x2);
  r.yMin = std::min(y1, y2);
  r.yMax = std::max(y1, y2);
  return r;
}

inline void RemoveFile(const QString& path) { QFile::remove(path); }

}  // namespace velmora::cadlink::picking
