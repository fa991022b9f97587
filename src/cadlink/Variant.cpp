#include "cadlink/Variant.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

namespace velmora::cadlink {

bool Variant::ToBool(bool fallback) const {
  if (auto b = std::get_if<bool>(&value_)) return *b;
  if (auto i = std::get_if<qint64>(&value_)) return *i != 0;
  if (auto d = std::get_if<double>(&value_)) return *d != 0;
  return fallback;
}

qint64 Variant::ToInteger(qint64 fallback) const {
  if (auto i = std::get_if<qint64>(&value_)) return *i;
  if (auto d = std::get_if<double>(&value_)) return static_cast<qint64>(*d);
  if (auto b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  return fallback;
}

double Variant::ToDouble(double fallback) const {
  if (auto d = std::get_if<double>(&value_)) return *d;
  if (auto i = std::get_if<qint64>(&value_)) return static_cast<double>(*i);
  return fallback;
}

QString Variant::ToString() const {
  if (auto s = std::get_if<QString>(&value_)) return *s;
  if (auto i = std::get_if<qint64>(&value_)) return QString::number(*i);
  if (auto d = std::get_if<double>(&value_)) return QString::number(*d, 'g', 17);
  return {};
}

const VariantList& Variant::ToList() const {
  static const VariantList kNone;
  if (auto l = std::get_if<VariantList>(&value_)) return *l;
  return kNone;
}

const ObjectRef& Variant::ToObject() const {
  static const ObjectRef kNone;
  if (auto o = std::get_if<ObjectRef>(&value_)) return *o;
  return kNone;
}

bool Variant::operator==(const Variant& other) const {
  if (IsNumber() && other.IsNumber()) {
    if (kind() == Kind::Integer && other.kind() == Kind::Integer)
      return std::get<qint64>(value_) == std::get<qint64>(other.value_);
    return ToDouble() == other.ToDouble();
  }
  return value_ == other.value_;
}

QJsonValue Variant::ToJson() const {
  switch (kind()) {
    case Kind::Empty: return QJsonValue(QJsonValue::Null);
    case Kind::Bool: return std::get<bool>(value_);
    case Kind::Integer: return std::get<qint64>(value_);
    case Kind::Double: return std::get<double>(value_);
    case Kind::String: return std::get<QString>(value_);
    case Kind::Array: {
      QJsonArray array;
      for (const Variant& item : std::get<VariantList>(value_)) array.append(item.ToJson());
      return array;
    }
    case Kind::Object: return QJsonObject{{QStringLiteral("ref"), std::get<ObjectRef>(value_).id}};
  }
  return {};
}

std::optional<Variant> Variant::FromJson(const QJsonValue& json) {
  switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return Variant();
    case QJsonValue::Bool: return Variant(json.toBool());
    case QJsonValue::Double: {
      // Qt keeps a number written without a fraction as an integer.
      const QVariant number = json.toVariant();
      if (number.typeId() == QMetaType::LongLong) return Variant(number.toLongLong());
      return Variant(json.toDouble());
    }
    case QJsonValue::String: return Variant(json.toString());
    case QJsonValue::Array: {
      VariantList items;
      for (const QJsonValue& item : json.toArray()) {
        auto value = FromJson(item);
        if (!value) return std::nullopt;
        items.append(*value);
      }
      return Variant(std::move(items));
    }
    case QJsonValue::Object: {
      const QJsonObject object = json.toObject();
      const QJsonValue ref = object.value(QStringLiteral("ref"));
      if (object.size() != 1 || !ref.isString()) return std::nullopt;
      return Variant(ObjectRef{ref.toString(), nullptr, 0});
    }
  }
  return std::nullopt;
}

Variant PointVariant(double x, double y, double z) { return VariantList{x, y, z}; }

}  // namespace velmora::cadlink
