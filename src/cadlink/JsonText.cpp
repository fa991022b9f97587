#include "cadlink/JsonText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>

namespace velmora::cadlink {

namespace {

constexpr char kHex[] = "0123456789abcdef";
// The most text one number takes: the shortest form of a double is at most
// 24 characters ("-2.2250738585072014e-308"), an integer 20.
constexpr std::size_t kNumberChars = 32;
// The most UTF-8 or escape one UTF-16 unit of a text becomes: "\u001f" or a
// lone surrogate's "\udc00" (a pair takes 4 bytes for 2 units, others 3).
constexpr std::size_t kMostBytesPerUnit = 6;
// A writer's room when the caller expects nothing in particular.
constexpr qsizetype kLeastRoom = 256;
// Whole doubles up to here are written as integers, as QJsonValue keeps them.
constexpr double kWholeLimit = 9007199254740992.0;  // 2^53

// How each ASCII character is written in a text: 0 as it is, else the
// letter after its backslash ('u': as \u00XX).
constexpr std::array<char, 0x80> kEscapes = [] {
  std::array<char, 0x80> escapes{};
  for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
  escapes['\b'] = 'b';
  escapes['\f'] = 'f';
  escapes['\n'] = 'n';
  escapes['\r'] = 'r';
  escapes['\t'] = 't';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  return escapes;
}();

char* WriteEscape(char* p, char16_t unit) {
  *p++ = '\\';
  *p++ = 'u';
  *p++ = kHex[unit >> 12];
  *p++ = kHex[(unit >> 8) & 0xf];
  *p++ = kHex[(unit >> 4) & 0xf];
  *p++ = kHex[unit & 0xf];
  return p;
}

char* WriteUtf8(char* p, char32_t code) {
  if (code < 0x800) {
    *p++ = static_cast<char>(0xC0 | (code >> 6));
  } else {
    if (code < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (code >> 12));
    } else {
      *p++ = static_cast<char>(0xF0 | (code >> 18));
      *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  *p++ = static_cast<char>(0x80 | (code & 0x3F));
  return p;
}

// Decimals with at most this many digits after the point are written
// without to_chars (drawing coordinates to the millimetre and finer).
constexpr int kShortFractionDigits = 4;
constexpr double kPowersOfTen[kShortFractionDigits + 1] = {1e0, 1e1, 1e2, 1e3, 1e4};
constexpr quint64 kIntegerPowersOfTen[kShortFractionDigits + 1] = {1, 10, 100, 1000, 10000};
// The bits of a double's exponent, and those of its unit in the last place
// (the exponent less 52) for a magnitude of at least 1.
constexpr unsigned kMantissaBits = 52;
constexpr double kUniqueDecimalLimit = 0.25;

// The shortest text of a double that is no whole number, of magnitude from 1
// up to 2^53, when it is a decimal of at most kShortFractionDigits after the
// point: the text to_chars gives (fixed notation, which is the shorter one
// there), or nullptr. With u the value's unit in the last place and
// u * 10^k <= 1/4, at most one decimal of k places lies within half a unit of
// the value, and the product value * 10^k rounded to a whole number (its
// rounding error is below 1/4) is that decimal's digits whenever there is
// one; dividing the digits by 10^k (both exact doubles) rounds once and tells
// whether the decimal reads back as the value. Trying k = 1, 2, ... finds the
// fewest places, so the fewest digits.
char* WriteShortDecimal(char* p, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1)) return nullptr;
  const auto exponent = std::bit_cast<quint64>(magnitude) >> kMantissaBits;
  const double unit = std::bit_cast<double>((exponent - kMantissaBits) << kMantissaBits);
  for (int k = 1; k <= kShortFractionDigits; ++k) {
    if (unit * kPowersOfTen[k] > kUniqueDecimalLimit) return nullptr;
    const double digits = std::nearbyint(magnitude * kPowersOfTen[k]);
    if (digits / kPowersOfTen[k] != magnitude) continue;
    const auto whole = static_cast<quint64>(digits);  // below 2^51
    if (value < 0) *p++ = '-';
    p = std::to_chars(p, p + kNumberChars, whole / kIntegerPowersOfTen[k]).ptr;
    *p++ = '.';
    quint64 fraction = whole % kIntegerPowersOfTen[k];
    for (int i = k - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    return p + k;
  }
  return nullptr;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

JsonWriter::JsonWriter(QByteArray& out, qsizetype expected) : out_(out) {
  const qsizetype used = out.size();
  Open(used, std::max({expected, kLeastRoom, out.capacity() - used}));
}

void JsonWriter::Open(qsizetype used, qsizetype room) {
  out_.resize(used + room);
  begin_ = out_.data();
  at_ = begin_ + used;
  end_ = at_ + room;
}

void JsonWriter::Grow(std::size_t bytes) {
  const qsizetype used = at_ - begin_;
  out_.resize(used);  // the room past the text need not be copied
  Open(used, std::max({static_cast<qsizetype>(bytes), used, kLeastRoom}));
}

void JsonWriter::Finish() {
  const qsizetype used = at_ - begin_;
  if (out_.size() != used) out_.resize(used);
  end_ = at_;
}

JsonWriter& JsonWriter::Integer(qint64 value) {
  char* p = Room(kNumberChars);
  at_ = std::to_chars(p, p + kNumberChars, value).ptr;
  return *this;
}

JsonWriter& JsonWriter::Double(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude <= kWholeLimit) {
    // Within 2^53 (so the cast is defined): a whole one as an integer, any
    // other has a point or an exponent in its shortest form.
    const auto whole = static_cast<qint64>(value);
    if (static_cast<double>(whole) == value) return Integer(whole);
    char* p = Room(kNumberChars);
    char* const shortDecimal = WriteShortDecimal(p, value);
    at_ = shortDecimal ? shortDecimal : std::to_chars(p, p + kNumberChars, value).ptr;
    return *this;
  }
  if (!std::isfinite(value)) return Raw("null");
  char* p = Room(kNumberChars);
  char* const written = std::to_chars(p, p + kNumberChars, value).ptr;
  if (std::find_if(p, written, [](char c) { return c == '.' || c == 'e'; }) != written) {
    at_ = written;
    return *this;
  }
  // A whole number beyond 2^53 in plain digits: its shortest digits padded
  // with zeros (to_chars gave every exact digit).
  char digits[kNumberChars];
  const auto scientific = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
  const std::string_view form(digits, static_cast<std::size_t>(scientific.ptr - digits));
  char* q = p;
  for (const char c : form.substr(0, form.find('e')))
    if (c != '.') *q++ = c;
  std::fill(q, written, '0');
  at_ = written;
  return *this;
}

JsonWriter& JsonWriter::String(QStringView text) {
  const auto size = static_cast<std::size_t>(text.size());
  char* p = Room(size * kMostBytesPerUnit + 2);
  *p++ = '"';
  const char16_t* unit = text.utf16();
  const char16_t* const end = unit + size;
  while (unit < end) {
    const char16_t c = *unit++;
    if (c < 0x80) {
      const char escape = kEscapes[c];
      if (escape == 0) {
        *p++ = static_cast<char>(c);
      } else if (escape != 'u') {
        *p++ = '\\';
        *p++ = escape;
      } else {
        p = WriteEscape(p, c);
      }
    } else if (IsHighSurrogate(c) && unit < end && IsLowSurrogate(*unit)) {
      p = WriteUtf8(p, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (*unit++ - 0xDC00));
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      p = WriteEscape(p, c);  // a lone surrogate: no UTF-8 holds it, the escape does
    } else {
      p = WriteUtf8(p, c);
    }
  }
  *p++ = '"';
  at_ = p;
  return *this;
}

JsonWriter& JsonWriter::Array(const VariantList& items) {
  Raw('[');
  bool first = true;
  for (const Variant& item : items) {
    if (!first) Raw(',');
    first = false;
    Value(item);
  }
  return Raw(']');
}

JsonWriter& JsonWriter::Value(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty: return Raw("null");
    case Variant::Kind::Bool: return value.ToBool() ? Raw("true") : Raw("false");
    case Variant::Kind::Integer: return Integer(value.ToInteger());
    case Variant::Kind::Double: return Double(value.ToDouble());
    case Variant::Kind::String: return String(value.ToString());
    case Variant::Kind::Array: return Array(value.ToList());
    case Variant::Kind::Object: return Raw("{\"ref\":").String(value.ToObject().id).Raw('}');
  }
  return *this;
}

void AppendJsonString(QByteArray& out, QStringView text) { JsonWriter(out, text.size() + 2).String(text); }

void AppendJson(QByteArray& out, const Variant& value) { JsonWriter(out).Value(value); }

}  // namespace velmora::cadlink
