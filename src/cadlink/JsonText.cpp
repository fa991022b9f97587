#include "cadlink/JsonText.h"

#include <charconv>
#include <cmath>

namespace velmora::cadlink {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr int kNumberChars = 32;

void AppendDouble(QByteArray& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char text[kNumberChars];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr - text);
}

}  // namespace

void AppendJsonString(QByteArray& out, QStringView text) {
  out.append('"');
  for (const char c : text.toUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.append('\\').append(c);
    } else if (byte < 0x20) {
      out.append("\\u00").append(kHex[byte >> 4]).append(kHex[byte & 0xf]);
    } else {
      out.append(c);
    }
  }
  out.append('"');
}

void AppendJson(QByteArray& out, const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty: out.append("null"); return;
    case Variant::Kind::Bool: out.append(value.ToBool() ? "true" : "false"); return;
    case Variant::Kind::Integer: out.append(QByteArray::number(value.ToInteger())); return;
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
