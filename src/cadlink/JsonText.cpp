#include "cadlink/JsonText.h"

#include <charconv>
#include <cmath>

namespace velmora::cadlink {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr int kNumberChars = 32;
// Whole doubles up to here are written as integers, as QJsonValue keeps them.
constexpr double kWholeLimit = 9007199254740992.0;  // 2^53

void AppendInteger(QByteArray& out, qint64 value) {
  char text[kNumberChars];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr - text);
}

void AppendDouble(QByteArray& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  if (std::trunc(value) == value && std::fabs(value) <= kWholeLimit) {
    AppendInteger(out, static_cast<qint64>(value));
    return;
  }
  char text[kNumberChars];
  const auto written = std::to_chars(text, text + sizeof text, value);
  const std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
  if (shortest.find_first_of(".e") != std::string_view::npos) {
    out.append(shortest.data(), static_cast<qsizetype>(shortest.size()));
    return;
  }
  // A whole number beyond 2^53 in plain digits: its shortest digits padded
  // with zeros (to_chars would give every exact digit).
  char digits[kNumberChars];
  const auto scientific = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
  const std::string_view form(digits, static_cast<std::size_t>(scientific.ptr - digits));
  const std::size_t e = form.find('e');
  QByteArray plain;
  for (std::size_t i = 0; i < e; ++i)
    if (form[i] != '.') plain.append(form[i]);
  plain.append(QByteArray(static_cast<qsizetype>(shortest.size()) - plain.size(), '0'));
  out.append(plain);
}

void AppendUtf8(QByteArray& out, char32_t code) {
  if (code < 0x800) {
    out.append(static_cast<char>(0xC0 | (code >> 6)));
  } else {
    if (code < 0x10000) {
      out.append(static_cast<char>(0xE0 | (code >> 12)));
    } else {
      out.append(static_cast<char>(0xF0 | (code >> 18)));
      out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    }
    out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
  }
  out.append(static_cast<char>(0x80 | (code & 0x3F)));
}

}  // namespace

void AppendJsonString(QByteArray& out, QStringView text) {
  out.append('"');
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t unit = text[i].unicode();
    if (unit >= 0x20 && unit < 0x80) {
      if (unit == '"' || unit == '\\') out.append('\\');
      out.append(static_cast<char>(unit));
      continue;
    }
    if (unit < 0x20) {
      out.append('\\');
      switch (unit) {
        case '\b': out.append('b'); break;
        case '\f': out.append('f'); break;
        case '\n': out.append('n'); break;
        case '\r': out.append('r'); break;
        case '\t': out.append('t'); break;
        default: out.append("u00").append(kHex[unit >> 4]).append(kHex[unit & 0xf]);
      }
      continue;
    }
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const bool low = unit >= 0xDC00 && unit < 0xE000;
    if (high && i + 1 < size && text[i + 1].unicode() >= 0xDC00 && text[i + 1].unicode() < 0xE000) {
      const char32_t code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00);
      AppendUtf8(out, code);
      ++i;
    } else if (high || low) {
      // A lone surrogate: no UTF-8 holds it, the escape does.
      out.append("\\u").append(kHex[unit >> 12]).append(kHex[(unit >> 8) & 0xf])
          .append(kHex[(unit >> 4) & 0xf]).append(kHex[unit & 0xf]);
    } else {
      AppendUtf8(out, unit);
    }
  }
  out.append('"');
}

void AppendJson(QByteArray& out, const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty: out.append("null"); return;
    case Variant::Kind::Bool: out.append(value.ToBool() ? "true" : "false"); return;
    case Variant::Kind::Integer: AppendInteger(out, value.ToInteger()); return;
    case Variant::Kind::Double: AppendDouble(out, value.ToDouble()); return;
    case Variant::Kind::String: AppendJsonString(out, value.ToString()); return;
    case Variant::Kind::Array: {
      out.append('[');
      bool first = true;
      for (const Variant& item : value.ToList()) {
        if (!first) out.append(',');
        first = false;
        AppendJson(out, item);
      }
      out.append(']');
      return;
    }
    case Variant::Kind::Object:
      out.append("{\"ref\":");
      AppendJsonString(out, value.ToObject().id);
      out.append('}');
      return;
  }
}

}  // namespace velmora::cadlink
