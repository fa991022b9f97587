#pragma once
// The value of an automation property, argument or result as it travels over
// the CAD link: empty, boolean, integer, double, text, an array of values or a
// reference to an object of the other side.
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace velmora::cadlink {

class ServedObject;

// A reference to an object. On the client `id` names it on its connection
// ("app" is the application object) and `link` tells an Automation which of its
// connections that is; on the serving side `object` holds it and the server
// gives it an id when it travels.
struct ObjectRef {
  QString id;
  std::shared_ptr<ServedObject> object;
  int link = 0;
  static ObjectRef Application() { return {QStringLiteral("app"), nullptr, 0}; }
  bool operator==(const ObjectRef& other) const {
    return id == other.id && object == other.object && link == other.link;
  }
};

class Variant;
using VariantList = QList<Variant>;

class Variant {
 public:
  enum class Kind { Empty, Bool, Integer, Double, String, Array, Object };

  Variant() = default;
  Variant(bool value) : value_(value) {}  // NOLINT: variants convert implicitly
  Variant(int value) : value_(static_cast<qint64>(value)) {}
  Variant(qint64 value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(const QString& value) : value_(value) {}
  Variant(const char* value) : value_(QString::fromUtf8(value)) {}
  Variant(VariantList value) : value_(std::move(value)) {}
  Variant(ObjectRef value) : value_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }
  bool IsNumber() const { return kind() == Kind::Integer || kind() == Kind::Double; }
  bool IsObject() const { return kind() == Kind::Object; }

  // Conversions as Automation does them loosely: a number of either kind, a
  // boolean from a number; anything else gives the fallback.
  bool ToBool(bool fallback = false) const;
  qint64 ToInteger(qint64 fallback = 0) const;
  double ToDouble(double fallback = 0) const;
  QString ToString() const;  // text as is, numbers in C notation, else empty
  const VariantList& ToList() const;  // empty list unless an array
  const ObjectRef& ToObject() const;  // empty reference unless an object

  // Numbers compare by value whatever their kind: JSON writes a whole double
  // without a fraction, so it may come back as an integer.
  bool operator==(const Variant& other) const;

  // The JSON form of the protocol; an object is {"ref": id}.
  QJsonValue ToJson() const;
  // Nothing when the JSON holds an object that is not a reference.
  static std::optional<Variant> FromJson(const QJsonValue& json);

 private:
  std::variant<std::monostate, bool, qint64, double, QString, VariantList, ObjectRef> value_;
};

// A point as CAD programs pass it: [x, y, z].
Variant PointVariant(double x, double y, double z = 0);

}  // namespace velmora::cadlink
