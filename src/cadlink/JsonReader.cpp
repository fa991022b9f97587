#include "cadlink/JsonReader.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace velmora::cadlink {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr quint64 kTwoTo53 = quint64{1} << 53;
constexpr std::size_t kMaxRememberedText = 64;  // the longest text ReadString keeps for a repeat
constexpr std::ptrdiff_t kMaxFastIntegerDigits = 18;   // below 10^18, within 63 bits
constexpr std::ptrdiff_t kMaxFastMantissaDigits = 19;  // below 10^19, within 64 bits
constexpr quint64 kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

using Number = JsonNumber;

Number IntegerNumber(qint64 value) { return {value, 0, true}; }
Number DoubleNumber(double value) { return {0, value, false}; }

Variant VariantOf(const Number& number) {
  return number.isInteger ? Variant(number.integer) : Variant(number.value);
}

// The number made a value in place at the end of `list`.
template <typename List>
void AppendNumber(List& list, const Number& number) {
  if (number.isInteger)
    list.emplace_back(number.integer);
  else
    list.emplace_back(number.value);
}

// A number written with a fraction or an exponent: an integer when its value
// is whole and fits, as the link has always read "1.0" or "1e5"; minus zero
// stays a double.
Number WholeOrDouble(double value) {
  if (value >= -kTwoTo63 && value < kTwoTo63) {
    const auto whole = static_cast<qint64>(value);
    if (static_cast<double>(whole) == value && (whole != 0 || !std::signbit(value))) return IntegerNumber(whole);
  }
  return DoubleNumber(value);
}

// The value of eight digits, one in each byte of `digits` from its lowest
// byte on, each already made 0 to 9 (SWAR, as in Lemire's fast_float).
std::uint64_t EightDigitsValue(std::uint64_t digits) {
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  constexpr std::uint64_t kHighPairs = 100 + (std::uint64_t{1000000} << 32);
  constexpr std::uint64_t kLowPairs = 1 + (std::uint64_t{10000} << 32);
  digits = digits * 10 + (digits >> 8);  // pairs of digits in every other byte
  return (((digits & kPairs) * kHighPairs + ((digits >> 16) & kPairs) * kLowPairs) >> 32) & 0xFFFFFFFF;
}

// The digits from `p` on added to `value` (which wraps beyond 19 digits);
// gives the first byte after them. Eight bytes are looked at together: the
// top bit of a byte of `notDigits` is set where the byte is no ASCII digit
// (the lowest such byte is found truly: no byte below it carries or
// borrows), and the digits before it are moved to the top of the word, the
// zeros below them counting as leading zeros.
const char* ReadDigits(const char* p, const char* end, quint64& value) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  constexpr std::uint64_t kPastNine = 0x4646464646464646;
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  while (end - p >= 8) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, sizeof chunk);
    const std::uint64_t notDigits = ((chunk + kPastNine) | (chunk - kZeros)) & kTopBits;
    if (notDigits == 0) {
      value = value * kIntegerPowersOfTen[8] + EightDigitsValue(chunk - kZeros);
      p += 8;
      continue;
    }
    const int count = std::countr_zero(notDigits) / 8;
    if (count > 0)
      value = value * kIntegerPowersOfTen[count] + EightDigitsValue((chunk - kZeros) << (64 - 8 * count));
    return p + count;
  }
  while (p < end && *p >= '0' && *p <= '9') value = value * 10 + static_cast<quint64>(*p++ - '0');
  return p;
}

// The double nearest to mantissa / 10^exponent (mantissa > 0, exponent 1 to
// 19), rounded half to even, in integers: mantissa / 10^e is
// (mantissa·2^k / 5^e)·2^(-k-e), and the 128-bit quotient by 5^e, which is
// below 2^45, carries more than 80 bits, its remainder telling a tie.
double QuotientOfPowerOfTen(quint64 mantissa, int exponent) {
  using Wide = unsigned __int128;
  constexpr int kSignificandBits = 53;
  constexpr int kExponentBias = 1023;
  constexpr std::array<quint64, 20> kPowersOfFive = [] {
    std::array<quint64, 20> powers{};
    quint64 power = 1;
    for (auto& p : powers) {
      p = power;
      power *= 5;
    }
    return powers;
  }();
  const int shift = std::countl_zero(mantissa);
  const Wide numerator = static_cast<Wide>(mantissa << shift) << 64;
  const quint64 divisor = kPowersOfFive[static_cast<std::size_t>(exponent)];
  const Wide quotient = numerator / divisor;
  const bool inexact = numerator - quotient * divisor != 0;
  const auto high = static_cast<quint64>(quotient >> 64);  // not 0: the quotient is above 2^82
  const int length = 128 - std::countl_zero(high);
  const int dropped = length - kSignificandBits;
  auto significand = static_cast<quint64>(quotient >> dropped);
  const Wide rest = quotient & ((Wide{1} << dropped) - 1);
  const Wide half = Wide{1} << (dropped - 1);
  if (rest > half || (rest == half && (inexact || (significand & 1) != 0))) ++significand;
  int binaryExponent = dropped - 64 - shift - exponent;  // value = significand·2^binaryExponent
  if (significand == quint64{1} << kSignificandBits) {
    significand >>= 1;
    ++binaryExponent;
  }
  // Between 10^-19 and 10^19: always a normal double.
  const auto biased = static_cast<quint64>(binaryExponent + (kSignificandBits - 1) + kExponentBias);
  return std::bit_cast<double>((biased << (kSignificandBits - 1)) |
                               (significand & ((quint64{1} << (kSignificandBits - 1)) - 1)));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumberStart(char c) { return c == '-' || IsDigit(c); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes a text holds as they are: ASCII but for the quote, the backslash and
// control characters.
constexpr std::array<bool, 256> kPlainTextBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

bool IsPlainTextByte(char c) { return kPlainTextBytes[static_cast<unsigned char>(c)]; }

QString SharedTextOf(std::string_view plain);

// Plain ASCII texts that recur, each made a QString once per thread. The
// few names of a walk's calls are found in a small table by their length and
// ends before the whole map is asked.
// The text stays until the next call on this thread.
const QString& SharedText(std::string_view plain) {
  struct Recent {
    std::string plain;
    QString text;
  };
  constexpr std::size_t kRecentSlots = 64;
  thread_local std::array<Recent, kRecentSlots> recent;
  const std::size_t slot =
      plain.empty() ? 0
                    : (plain.size() * 31 + static_cast<unsigned char>(plain.front()) * 7 +
                       static_cast<unsigned char>(plain.back())) % kRecentSlots;
  Recent& seen = recent[slot];
  if (!seen.text.isNull() && seen.plain == plain) return seen.text;
  seen.plain.assign(plain);
  seen.text = SharedTextOf(plain);
  return seen.text;
}

QString SharedTextOf(std::string_view plain) {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  constexpr std::size_t kMaxTexts = 1024;
  thread_local std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts;
  const auto found = texts.find(plain);
  if (found != texts.end()) return found->second;
  if (texts.size() >= kMaxTexts) texts.clear();
  QString text = QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
  texts.emplace(std::string(plain), text);
  return text;
}

}  // namespace

bool JsonReader::Fail(const char* reason) {
  if (!failed_) {
    failed_ = true;
    reason_ = reason;
  }
  return false;
}

QString JsonReader::Error() const {
  if (!failed_) return {};
  return QStringLiteral("%1 at byte %2").arg(QLatin1String(reason_)).arg(pos_);
}

bool JsonReader::Expect(char c, const char* reason) {
  if (failed_) return false;
  SkipSpace();
  if (pos_ >= text_.size() || text_[pos_] != c) return Fail(reason);
  ++pos_;
  return true;
}

JsonReader::Next JsonReader::Peek() {
  if (failed_) return Next::Nothing;
  SkipSpace();
  if (pos_ >= text_.size()) return Next::Nothing;
  switch (text_[pos_]) {
    case 'n': return Next::Null;
    case 't':
    case 'f': return Next::Bool;
    case '"': return Next::String;
    case '[': return Next::Array;
    case '{': return Next::Object;
    default: return text_[pos_] == '-' || IsDigit(text_[pos_]) ? Next::Number : Next::Nothing;
  }
}

bool JsonReader::EnterObject() {
  if (!Expect('{', "an object expected")) return false;
  if (depth_ >= kMaxJsonDepth) return Fail("values nested too deep");
  first_[static_cast<std::size_t>(++depth_)] = true;
  return true;
}

bool JsonReader::EnterArray() {
  if (!Expect('[', "an array expected")) return false;
  if (depth_ >= kMaxJsonDepth) return Fail("values nested too deep");
  first_[static_cast<std::size_t>(++depth_)] = true;
  return true;
}

// Leaves the container whose closing bracket is at pos_.
bool JsonReader::Close() {
  ++pos_;
  --depth_;
  return false;
}

bool JsonReader::NextMember(std::string_view& key) {
  if (failed_ || depth_ == 0) return Fail("no object to read");
  SkipSpace();
  if (pos_ >= text_.size()) return Fail("an unfinished object");
  bool& first = first_[static_cast<std::size_t>(depth_)];
  if (text_[pos_] == '}') return Close();
  if (!first) {
    if (text_[pos_] != ',') return Fail("a comma or } expected");
    ++pos_;
    SkipSpace();
  }
  first = false;
  if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("a key expected");
  ++pos_;
  // A plain key (every key of the link) straight from the text.
  std::size_t end = pos_;
  while (end < text_.size() && IsPlainTextByte(text_[end])) ++end;
  if (end < text_.size() && text_[end] == '"') {
    key = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
  } else if (!ReadRawText(key, key_)) {
    return false;
  }
  SkipSpace();
  if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("a colon expected after the key");
  ++pos_;
  return true;
}

bool JsonReader::ReadRawText(std::string_view& out, std::string& scratch) {
  const std::size_t start = pos_;
  // Plain ASCII is taken from the text as it is; a text with escapes is decoded.
  while (pos_ < text_.size() && IsPlainTextByte(text_[pos_])) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '"') {
    out = text_.substr(start, pos_ - start);
    ++pos_;
    return true;
  }
  pos_ = start;
  if (!ScanString(true)) return false;
  scratch = QString::fromUtf16(scratch_.data(), static_cast<qsizetype>(scratch_.size())).toStdString();
  out = scratch;
  return true;
}

bool JsonReader::ReadText(std::string_view& out) {
  return Expect('"', "a text expected") && ReadRawText(out, word_);
}

bool JsonReader::NextItem() {
  if (failed_ || depth_ == 0) return Fail("no array to read");
  SkipSpace();
  if (pos_ >= text_.size()) return Fail("an unfinished array");
  bool& first = first_[static_cast<std::size_t>(depth_)];
  if (text_[pos_] == ']') return Close();
  if (!first) {
    if (text_[pos_] != ',') return Fail("a comma or ] expected");
    ++pos_;
  }
  first = false;
  return true;
}

bool JsonReader::ReadLiteral(std::string_view word) {
  if (failed_) return false;
  SkipSpace();
  if (text_.substr(pos_, word.size()) != word) return Fail("an unknown word");
  pos_ += word.size();
  return true;
}

bool JsonReader::ReadNull() { return ReadLiteral("null"); }

bool JsonReader::ReadBool(bool& out) {
  if (failed_) return false;
  SkipSpace();
  const std::string_view rest = text_.substr(pos_);
  if (rest.starts_with("true")) {
    out = true;
    pos_ += 4;
    return true;
  }
  if (rest.starts_with("false")) {
    out = false;
    pos_ += 5;
    return true;
  }
  if (Peek() != Next::Bool) return Fail("true or false expected");
  return Fail("an unknown word");
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? from pos_.
bool JsonReader::ScanNumber(std::size_t& end, bool& whole) {
  std::size_t i = pos_;
  const std::size_t n = text_.size();
  if (i < n && text_[i] == '-') ++i;
  if (i < n && text_[i] == '0') {
    ++i;
  } else if (i < n && IsDigit(text_[i])) {
    while (i < n && IsDigit(text_[i])) ++i;
  } else {
    pos_ = i;
    return Fail("a digit expected");
  }
  whole = true;
  if (i < n && text_[i] == '.') {
    whole = false;
    ++i;
    if (i >= n || !IsDigit(text_[i])) {
      pos_ = i;
      return Fail("a digit expected after the decimal point");
    }
    while (i < n && IsDigit(text_[i])) ++i;
  }
  if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
    whole = false;
    ++i;
    if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
    if (i >= n || !IsDigit(text_[i])) {
      pos_ = i;
      return Fail("a digit expected in the exponent");
    }
    while (i < n && IsDigit(text_[i])) ++i;
  }
  end = i;
  return true;
}

bool JsonReader::ReadNumber(Variant& out) {
  if (failed_) return false;
  SkipSpace();
  JsonNumber number;
  if (!ReadNumberAt(number)) return false;
  out = VariantOf(number);
  return true;
}

bool JsonReader::ReadNumberAt(JsonNumber& out) {
  // The link's common numbers in one pass: an integer of up to 18 digits, and
  // a decimal fraction of at most 19 digits in all, which QuotientOfPowerOfTen
  // rounds exactly. Anything else, and every malformed number, goes the exact
  // way.
  const char* const begin = text_.data() + pos_;
  const char* const end = text_.data() + text_.size();
  const bool negative = begin < end && *begin == '-';
  const char* p = negative ? begin + 1 : begin;
  const char* const digits = p;
  quint64 mantissa = 0;  // wraps beyond 19 digits, which then go the exact way
  if (p < end && *p == '0')
    ++p;
  else
    p = ReadDigits(p, end, mantissa);
  const std::ptrdiff_t wholeDigits = p - digits;
  if (wholeDigits == 0) return ReadNumberExactly(out);
  if (p == end || (*p != '.' && *p != 'e' && *p != 'E')) {
    if (wholeDigits > kMaxFastIntegerDigits) return ReadNumberExactly(out);
    pos_ = static_cast<std::size_t>(p - text_.data());
    // "-0" is the double minus zero, which no integer holds.
    if (negative && mantissa == 0)
      out = DoubleNumber(-0.0);
    else
      out = IntegerNumber(negative ? -static_cast<qint64>(mantissa) : static_cast<qint64>(mantissa));
    return true;
  }
  if (*p != '.') return ReadNumberExactly(out);
  const char* const fraction = ++p;
  p = ReadDigits(p, end, mantissa);
  const std::ptrdiff_t fractionDigits = p - fraction;
  if (fractionDigits == 0 || wholeDigits + fractionDigits > kMaxFastMantissaDigits ||
      (p < end && (*p == 'e' || *p == 'E')))
    return ReadNumberExactly(out);
  // Both the digits and the power of ten exact doubles: one division rounds
  // correctly (Clinger 1990, the fast path); more digits are divided exactly.
  double value = mantissa <= kTwoTo53 ? static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits]
                                      : QuotientOfPowerOfTen(mantissa, static_cast<int>(fractionDigits));
  if (negative) value = -value;
  pos_ = static_cast<std::size_t>(p - text_.data());
  out = WholeOrDouble(value);
  return true;
}

bool JsonReader::ReadNumberExactly(JsonNumber& out) {
  std::size_t end = 0;
  bool whole = false;
  if (!ScanNumber(end, whole)) return false;
  const char* first = text_.data() + pos_;
  const char* last = text_.data() + end;
  const bool negative = *first == '-';
  if (whole) {
    qint64 integer = 0;
    const auto [ptr, ec] = std::from_chars(first, last, integer);
    if (ec == std::errc() && ptr == last) {
      pos_ = end;
      // "-0" is the double minus zero, which no integer holds.
      out = integer == 0 && negative ? DoubleNumber(-0.0) : IntegerNumber(integer);
      return true;
    }
    // Beyond 64 bits: the nearest double.
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || !std::isfinite(value)) return Fail("a number out of range");
  pos_ = end;
  out = whole ? DoubleNumber(value) : WholeOrDouble(value);
  return true;
}

// One character of UTF-8 from pos_ (its first byte at or above 0x80), as
// UTF-16 into scratch_ when `keep`. Overlong forms, surrogates and values
// beyond U+10FFFF are refused.
bool JsonReader::AppendUtf8(bool keep) {
  const auto byte = [&](std::size_t k) -> unsigned char {
    return pos_ + k < text_.size() ? static_cast<unsigned char>(text_[pos_ + k]) : 0;
  };
  const unsigned char lead = byte(0);
  char32_t code = 0;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Fail("a text that is not UTF-8");
  }
  const unsigned char second = byte(1);
  if (second < low || second > high) return Fail("a text that is not UTF-8");
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(static_cast<std::size_t>(k));
    if (!IsContinuation(next)) return Fail("a text that is not UTF-8");
    code = (code << 6) | (next & 0x3F);
  }
  pos_ += static_cast<std::size_t>(length);
  if (!keep) return true;
  if (code >= 0x10000) {
    code -= 0x10000;
    scratch_.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    scratch_.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
  } else {
    scratch_.push_back(static_cast<char16_t>(code));
  }
  return true;
}

bool JsonReader::ScanString(bool keep) {
  if (keep) scratch_.clear();
  const std::size_t n = text_.size();
  while (true) {
    if (pos_ >= n) return Fail("an unfinished text");
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c < 0x20) return Fail("a control character in a text");
    if (c >= 0x80) {
      if (!AppendUtf8(keep)) return false;
      continue;
    }
    if (c != '\\') {
      if (keep) scratch_.push_back(static_cast<char16_t>(c));
      ++pos_;
      continue;
    }
    if (pos_ + 1 >= n) return Fail("an unfinished escape");
    char16_t unit = 0;
    switch (text_[pos_ + 1]) {
      case '"': unit = u'"'; break;
      case '\\': unit = u'\\'; break;
      case '/': unit = u'/'; break;
      case 'b': unit = u'\b'; break;
      case 'f': unit = u'\f'; break;
      case 'n': unit = u'\n'; break;
      case 'r': unit = u'\r'; break;
      case 't': unit = u'\t'; break;
      case 'u': {
        if (n - pos_ < 6) return Fail("an unfinished escape");
        int value = 0;
        for (std::size_t k = 2; k < 6; ++k) {
          const int digit = HexValue(text_[pos_ + k]);
          if (digit < 0) return Fail("a bad \\u escape");
          value = value * 16 + digit;
        }
        // UTF-16 units in a row: a surrogate pair joins by itself.
        if (keep) scratch_.push_back(static_cast<char16_t>(value));
        pos_ += 6;
        continue;
      }
      default: return Fail("an unknown escape");
    }
    if (keep) scratch_.push_back(unit);
    pos_ += 2;
  }
}

bool JsonReader::ReadString(QString& out) { return ReadStringAs(out, &lastText_); }

bool JsonReader::ReadSharedString(QString& out) { return ReadStringAs(out, nullptr); }

bool JsonReader::ReadStringAs(QString& out, Remembered* remembered) {
  if (!Expect('"', "a text expected")) return false;
  // Plain ASCII without escapes, the common case, straight from the text.
  const std::size_t start = pos_;
  std::size_t i = pos_;
  while (i < text_.size() && IsPlainTextByte(text_[i])) ++i;
  if (i < text_.size() && text_[i] == '"') {
    const std::string_view plain = text_.substr(start, i - start);
    pos_ = i + 1;
    if (!remembered) {
      out = SharedText(plain);
      return true;
    }
    if (plain.size() > kMaxRememberedText) {
      out = QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
      return true;
    }
    if (plain != remembered->plain || remembered->text.isNull()) {
      remembered->plain.assign(plain);
      remembered->text = QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
    }
    out = remembered->text;
    return true;
  }
  if (!ScanString(true)) return false;
  out = QString::fromUtf16(scratch_.data(), static_cast<qsizetype>(scratch_.size()));
  return true;
}

bool JsonReader::ReadVariant(Variant& out, bool& isValue) {
  isValue = true;
  switch (Peek()) {
    case Next::Null: out = Variant(); return ReadNull();
    case Next::Bool: {
      bool value = false;
      if (!ReadBool(value)) return false;
      out = Variant(value);
      return true;
    }
    case Next::Number: return ReadNumber(out);
    case Next::String: {
      QString text;
      if (!ReadString(text)) return false;
      out = Variant(text);
      return true;
    }
    case Next::Array: return ReadArrayVariant(out, isValue);
    case Next::Object: return ReadObjectVariant(out, isValue);
    case Next::Nothing: break;
  }
  return Fail(pos_ >= text_.size() ? "a value expected" : "no value starts here");
}

bool JsonReader::ReadArrayVariant(Variant& out, bool& isValue) {
  VariantList list;
  if (!ReadArrayList(list, isValue)) return false;
  out = isValue ? Variant(std::move(list)) : Variant();
  return true;
}

bool JsonReader::ReadArrayList(VariantList& out, bool& isValue) {
  if (!EnterArray()) return false;
  // An array of numbers alone (a point [x, y, z], the commonest value of the
  // link) is read into numbers_, and its list made once, in place; another
  // array gathers its items in items_, after any numbers it starts with.
  // Either buffer keeps its room from array to array.
  const std::size_t first = items_.size();
  SkipSpace();
  if (pos_ < text_.size() && IsNumberStart(text_[pos_])) {
    first_[static_cast<std::size_t>(depth_)] = false;
    numbers_.clear();
    while (true) {
      if (!ReadNumberAt(numbers_.emplace_back())) return false;
      SkipSpace();
      if (pos_ >= text_.size()) break;
      if (text_[pos_] == ']') {
        Close();
        out.reserve(static_cast<qsizetype>(numbers_.size()));
        for (const JsonNumber& number : numbers_) AppendNumber(out, number);
        return true;
      }
      if (text_[pos_] != ',') break;
      const std::size_t comma = pos_++;
      SkipSpace();
      if (pos_ < text_.size() && IsNumberStart(text_[pos_])) continue;
      pos_ = comma;
      break;
    }
    // Something else follows (or the text is cut or malformed there): the
    // general way from the last number on, as if it had read them.
    for (const JsonNumber& number : numbers_) AppendNumber(items_, number);
  }
  bool read = true;
  while (read && NextItem()) {
    bool itemIsValue = true;
    const Next next = Peek();
    if (next == Next::Number) {
      JsonNumber number;
      read = ReadNumberAt(number);
      if (read && isValue) AppendNumber(items_, number);
    } else if (next == Next::Array) {
      VariantList items;
      read = ReadArrayList(items, itemIsValue);
      if (!itemIsValue) isValue = false;
      if (read && isValue) items_.emplace_back(std::move(items));
    } else {
      Variant item;
      read = ReadVariant(item, itemIsValue);
      if (!itemIsValue) isValue = false;
      if (read && isValue) items_.push_back(std::move(item));
    }
  }
  read = read && !failed_;
  const auto begin = items_.begin() + static_cast<std::ptrdiff_t>(first);
  if (read && isValue) out = VariantList(std::make_move_iterator(begin), std::make_move_iterator(items_.end()));
  items_.erase(begin, items_.end());
  return read;
}

bool JsonReader::ReadObjectVariant(Variant& out, bool& isValue) {
  // Only {"ref": text}; with a key twice the last one counts.
  if (!EnterObject()) return false;
  std::optional<QString> ref;
  std::string_view key;
  while (NextMember(key)) {
    if (key == "ref" && Peek() == Next::String) {
      QString id;
      if (!ReadStringAs(id, &lastRef_)) return false;
      ref = std::move(id);
      continue;
    }
    if (key != "ref") isValue = false;
    ref.reset();
    if (!Skip()) return false;
  }
  if (failed_) return false;
  if (!ref) isValue = false;
  out = isValue ? Variant(ObjectRef{*ref, nullptr, 0}) : Variant();
  return true;
}

bool JsonReader::Skip(std::string_view* span) {
  SkipSpace();
  const std::size_t start = pos_;
  bool ok = false;
  switch (Peek()) {
    case Next::Null: ok = ReadNull(); break;
    case Next::Bool: {
      bool value = false;
      ok = ReadBool(value);
      break;
    }
    case Next::Number: {
      JsonNumber number;
      ok = ReadNumberAt(number);
      break;
    }
    case Next::String:
      ++pos_;
      ok = ScanString(false);
      break;
    case Next::Array:
      ok = EnterArray();
      while (ok && NextItem()) ok = Skip();
      ok = ok && !failed_;
      break;
    case Next::Object: {
      ok = EnterObject();
      std::string_view key;
      while (ok && NextMember(key)) ok = Skip();
      ok = ok && !failed_;
      break;
    }
    case Next::Nothing:
      return Fail(pos_ >= text_.size() ? "a value expected" : "no value starts here");
  }
  if (ok && span) *span = text_.substr(start, pos_ - start);
  return ok;
}

bool JsonReader::Finish() {
  if (failed_) return false;
  SkipSpace();
  return pos_ == text_.size() || Fail("more text after the value");
}

std::optional<Variant> ReadJsonVariant(std::string_view text) {
  JsonReader reader(text);
  Variant value;
  bool isValue = true;
  if (!reader.ReadVariant(value, isValue) || !reader.Finish() || !isValue) return std::nullopt;
  return value;
}

std::optional<qint64> WholeNumber(const Variant& number) {
  if (number.kind() == Variant::Kind::Integer) return number.ToInteger();
  if (number.kind() != Variant::Kind::Double) return std::nullopt;
  const double value = number.ToDouble();
  if (std::trunc(value) != value || value < -kTwoTo63 || value >= kTwoTo63) return std::nullopt;
  return static_cast<qint64>(value);
}

}  // namespace velmora::cadlink
