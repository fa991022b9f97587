#include "cadlink/LinkReplies.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "cadlink/JsonReader.h"

namespace velmora::cadlink {

namespace {

// A text field; anything else reads as empty.
bool ReadTextField(JsonReader& reader, QString& out) {
  if (reader.Peek() == JsonReader::Next::String) return reader.ReadString(out);
  out.clear();
  return reader.Skip();
}

// True only for the literal true.
bool ReadTrueField(JsonReader& reader, bool& out) {
  out = false;
  if (reader.Peek() == JsonReader::Next::Bool) return reader.ReadBool(out);
  return reader.Skip();
}

bool ReadErrorField(JsonReader& reader, QString& code, QString& message) {
  code.clear();
  message.clear();
  if (reader.Peek() != JsonReader::Next::Object) return reader.Skip();
  if (!reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    bool read = false;
    if (key == "code")
      read = ReadTextField(reader, code);
    else if (key == "message")
      read = ReadTextField(reader, message);
    else
      read = reader.Skip();
    if (!read) return false;
  }
  return !reader.Failed();
}

bool ReadBatchEntry(JsonReader& reader, LinkResult& out);

// A batch reply's value: its entries into `results`, none when it is not an
// array; false when the text is malformed.
bool ReadBatchValue(JsonReader& reader, BatchResults& results) {
  results.clear();
  if (reader.Peek() != JsonReader::Next::Array) return reader.Skip();
  if (!reader.EnterArray()) return false;
  bool read = true;
  while (read && reader.NextItem()) {
    results.emplace_back();
    read = ReadBatchEntry(reader, results.back());
  }
  if (read && !reader.Failed()) return true;
  results.clear();
  return false;
}

// The members of one reply object ({"id", "ok", "value", "error"}); with a key
// twice the last one counts. With `results`, a value after "ok": true is read
// as a batch reply's.
bool ReadReplyObject(JsonReader& reader, std::string_view line, ReplyLine& reply, BatchResults* results) {
  if (!reader.EnterObject()) return false;
  std::string_view key;
  while (reader.NextMember(key)) {
    bool read = false;
    if (key == "id") {
      reply.id = -1;
      if (reader.Peek() == JsonReader::Next::Number) {
        Variant number;
        read = reader.ReadNumber(number);
        reply.id = WholeNumber(number).value_or(-1);
      } else {
        read = reader.Skip();
      }
    } else if (key == "ok") {
      read = ReadTrueField(reader, reply.ok);
    } else if (key == "value" && results && reply.ok) {
      reader.Peek();
      const std::size_t start = reader.Position();
      read = ReadBatchValue(reader, *results);
      reply.value = line.substr(start, reader.Position() - start);
      reply.valueRead = true;
    } else if (key == "value") {
      read = reader.Skip(&reply.value);
      reply.valueRead = false;
    } else if (key == "error") {
      read = ReadErrorField(reader, reply.code, reply.message);
    } else {
      read = reader.Skip();
    }
    if (!read) return false;
  }
  return !reader.Failed();
}

// One entry of a batch reply. Its value is read at once, into `out`, when "ok"
// came before it (as servers write it), else from its text once the entry is read.
bool ReadBatchEntry(JsonReader& reader, LinkResult& out) {
  ReplyLine entry;
  bool valueRead = false;
  bool isValue = true;
  if (reader.Peek() != JsonReader::Next::Object) {
    if (!reader.Skip()) return false;
  } else {
    if (!reader.EnterObject()) return false;
    std::string_view key;
    while (reader.NextMember(key)) {
      bool read = false;
      if (key == "ok") {
        read = ReadTrueField(reader, entry.ok);
      } else if (key == "value" && entry.ok) {
        read = reader.ReadVariant(out.value, isValue);
        valueRead = true;
      } else if (key == "value") {
        read = reader.Skip(&entry.value);
        valueRead = false;
      } else if (key == "error") {
        read = ReadErrorField(reader, entry.code, entry.message);
      } else {
        read = reader.Skip();
      }
      if (!read) return false;
    }
    if (reader.Failed()) return false;
  }
  if (!entry.ok)
    out = LinkResult::Error(LinkErrorFromName(entry.code), entry.message);
  else if (!valueRead)
    out = ReadReplyValue(entry.value);
  else if (isValue) {
    out.error = LinkError::None;  // the value is in place
    out.message.clear();
  } else
    out = LinkResult::Error(LinkError::Protocol, QStringLiteral("a bad value"));
  return true;
}

// The nesting of brackets in a JSON text (those in its texts left out).
int NestingOf(std::string_view text) {
  int depth = 0, most = 0;
  bool inText = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      most = std::max(most, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return most;
}

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr quint64 kTwoTo53 = quint64{1} << 53;
constexpr std::ptrdiff_t kMaxFastIntegerDigits = 18;   // below 10^18, within 63 bits
constexpr std::ptrdiff_t kMaxFastMantissaDigits = 19;  // below 10^19, within 64 bits
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Values nested deeper than this inside an entry go the general way.
constexpr int kMaxPlainNesting = 8;
// Plain texts of one reply remembered so that equal ones share a QString.
constexpr std::size_t kRememberedTexts = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes a text holds as they are: ASCII but for the quote, the backslash and
// control characters.
constexpr std::array<bool, 256> kPlainTextBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// A number with a fraction or an exponent: an integer when its value is whole
// and fits, as the link reads "1.0" or "1e5"; minus zero stays a double.
Variant WholeOrDouble(double value) {
  if (std::trunc(value) == value && value >= -kTwoTo63 && value < kTwoTo63 &&
      !(value == 0 && std::signbit(value)))
    return Variant(static_cast<qint64>(value));
  return Variant(value);
}

// A batch reply as servers write it, read straight from its text, every entry
// into its result with no pass of the JsonReader over its keys:
//   {"id":N,"ok":true,"value":[E,...]}
// with each entry E one of
//   {"ok":true,"value":V}   V: null, true, false, a number, a plain text, a
//                           reference {"ref":"..."} or an array of such values
//   {"ok":false,"error":{"code":"...","message":"..."}}   plain texts
// Any other entry is read by the JsonReader on its own; any other line is not
// taken here (the caller reads it the general way). What it reads is what the
// JsonReader reads, value for value and kind for kind.
class PlainBatchReply {
 public:
  explicit PlainBatchReply(std::string_view line)
      : p_(line.data()), end_(line.data() + line.size()) {}

  bool Read(ReplyLine& reply, BatchResults& results) {
    if (!Literal(R"({"id":)")) return false;
    const char* const digits = p_;
    quint64 id = 0;  // wraps beyond 19 digits, which go the general way
    while (p_ < end_ && IsDigit(*p_)) id = id * 10 + static_cast<quint64>(*p_++ - '0');
    const std::ptrdiff_t idDigits = p_ - digits;
    if (idDigits == 0 || idDigits > kMaxFastIntegerDigits || (idDigits > 1 && *digits == '0')) return false;
    if (!Literal(R"(,"ok":true,"value":)")) return false;
    const char* const value = p_;
    if (!Entries(results)) {
      results.clear();
      return false;
    }
    reply.value = std::string_view(value, static_cast<std::size_t>(p_ - value));
    if (!Literal("}")) return false;
    SkipSpace();
    if (p_ != end_) return false;
    reply.id = static_cast<qint64>(id);
    reply.ok = true;
    reply.valueRead = true;
    return true;
  }

 private:
  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
      return false;
    p_ += word.size();
    return true;
  }
  void SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool Entries(BatchResults& results) {
    results.clear();
    if (!Literal("[")) return false;
    SkipSpace();
    if (Literal("]")) return true;
    while (true) {
      results.emplace_back();
      if (!Entry(results.back())) return false;
      SkipSpace();
      if (Literal("]")) return true;
      if (!Literal(",")) return false;
      SkipSpace();
    }
  }

  bool Entry(LinkResult& out) {
    const char* const start = p_;
    if (Literal(R"({"ok":true,"value":)")) {
      if (Value(out.value, 1) && Literal("}")) return true;
    } else if (Literal(R"({"ok":false,"error":{"code":")")) {
      std::string_view code, message;
      if (PlainText(code) && Literal(R"(,"message":")") && PlainText(message) && Literal("}}")) {
        out = LinkResult::Error(LinkErrorFromName(QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()))),
                                QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size())));
        return true;
      }
    }
    p_ = start;
    out = LinkResult();
    return GeneralEntry(out);
  }

  // An entry in another form, read by the JsonReader from where it starts. It
  // sits two levels down in the reply (its object and array), which the
  // JsonReader counts towards its limit of nesting.
  bool GeneralEntry(LinkResult& out) {
    const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
    JsonReader reader(rest);
    if (!ReadBatchEntry(reader, out) || reader.Failed()) return false;
    if (NestingOf(rest.substr(0, reader.Position())) + 2 > kMaxJsonDepth) return false;
    p_ += reader.Position();
    return true;
  }

  bool Value(Variant& out, int nesting) {
    if (p_ >= end_) return false;
    switch (*p_) {
      case 'n':
        out = Variant();
        return Literal("null");
      case 't':
        out = Variant(true);
        return Literal("true");
      case 'f':
        out = Variant(false);
        return Literal("false");
      case '"': {
        ++p_;
        std::string_view plain;
        if (!PlainText(plain)) return false;
        out = Variant(SharedText(plain));
        return true;
      }
      case '{': {
        std::string_view id;
        if (!Literal(R"({"ref":")") || !PlainText(id) || !Literal("}")) return false;
        out = Variant(ObjectRef{QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())), nullptr, 0});
        return true;
      }
      case '[':
        return List(out, nesting);
      default:
        return Number(out);
    }
  }

  bool List(Variant& out, int nesting) {
    if (nesting >= kMaxPlainNesting) return false;
    ++p_;
    // The items are gathered in a buffer kept from list to list, and the
    // list made once at its length.
    const std::size_t first = items_.size();
    bool read = true;
    if (!Literal("]")) {
      do {
        Variant item;  // read aside: a list inside it adds to the buffer
        read = Value(item, nesting + 1);
        if (read) items_.push_back(std::move(item));
      } while (read && Literal(","));
      read = read && Literal("]");
    }
    const auto begin = items_.begin() + static_cast<std::ptrdiff_t>(first);
    if (read) out = Variant(VariantList(std::make_move_iterator(begin), std::make_move_iterator(items_.end())));
    items_.erase(begin, items_.end());
    return read;
  }

  // A text after its opening quote, when it is plain ASCII.
  bool PlainText(std::string_view& out) {
    const char* const start = p_;
    while (p_ < end_ && kPlainTextBytes[static_cast<unsigned char>(*p_)]) ++p_;
    if (p_ >= end_ || *p_ != '"') return false;
    out = std::string_view(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }

  // Equal texts of the reply (the names of the entities' kinds) share one QString.
  QString SharedText(std::string_view plain) {
    for (const auto& [seen, text] : texts_)
      if (!text.isNull() && seen == plain) return text;
    QString text = QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
    texts_[nextText_] = {plain, text};
    nextText_ = (nextText_ + 1) % kRememberedTexts;
    return text;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, read as the JsonReader
  // reads it: an integer of up to 18 digits at once, a decimal fraction whose
  // digits make at most 2^53 with at most 22 of them after the point by one
  // exact division (Clinger 1990, the fast path), anything else exactly.
  bool Number(Variant& out) {
    const char* const begin = p_;
    const bool negative = p_ < end_ && *p_ == '-';
    const char* p = negative ? p_ + 1 : p_;
    const char* const digits = p;
    quint64 mantissa = 0;  // wraps beyond 19 digits, which then go the exact way
    if (p < end_ && *p == '0') {
      ++p;
    } else {
      while (p < end_ && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<quint64>(*p++ - '0');
    }
    const std::ptrdiff_t wholeDigits = p - digits;
    if (wholeDigits == 0) return false;
    bool whole = true;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end_ && *p == '.') {
      whole = false;
      const char* const fraction = ++p;
      while (p < end_ && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<quint64>(*p++ - '0');
      fractionDigits = p - fraction;
      if (fractionDigits == 0) return false;
    }
    bool exponent = false;
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      whole = false;
      exponent = true;
      ++p;
      if (p < end_ && (*p == '+' || *p == '-')) ++p;
      if (p >= end_ || !IsDigit(*p)) return false;
      while (p < end_ && IsDigit(*p)) ++p;
    }
    p_ = p;
    if (whole && wholeDigits <= kMaxFastIntegerDigits) {
      // "-0" is the double minus zero, which no integer holds.
      if (negative && mantissa == 0)
        out = Variant(-0.0);
      else
        out = Variant(negative ? -static_cast<qint64>(mantissa) : static_cast<qint64>(mantissa));
      return true;
    }
    if (!whole && !exponent && wholeDigits + fractionDigits <= kMaxFastMantissaDigits &&
        fractionDigits < static_cast<std::ptrdiff_t>(std::size(kExactPowersOfTen)) && mantissa <= kTwoTo53) {
      const double value = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
      out = WholeOrDouble(negative ? -value : value);
      return true;
    }
    if (whole) {
      qint64 integer = 0;
      const auto [ptr, ec] = std::from_chars(begin, p, integer);
      if (ec == std::errc() && ptr == p) {
        out = Variant(integer);
        return true;
      }
      // Beyond 64 bits: the nearest double.
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, p, value);
    if (ec != std::errc() || ptr != p || !std::isfinite(value)) return false;
    out = whole ? Variant(value) : WholeOrDouble(value);
    return true;
  }

  const char* p_;
  const char* const end_;
  std::vector<Variant> items_;
  std::array<std::pair<std::string_view, QString>, kRememberedTexts> texts_{};
  std::size_t nextText_ = 0;
};

}  // namespace

std::optional<ReplyLine> ReadReplyLine(std::string_view line) {
  JsonReader reader(line);
  ReplyLine reply;
  if (reader.Peek() != JsonReader::Next::Object || !ReadReplyObject(reader, line, reply, nullptr) ||
      !reader.Finish())
    return std::nullopt;
  return reply;
}

std::optional<ReplyLine> ReadReplyLine(std::string_view line, BatchResults& results) {
  ReplyLine reply;
  if (PlainBatchReply(line).Read(reply, results)) return reply;
  reply = ReplyLine();
  JsonReader reader(line);
  if (reader.Peek() != JsonReader::Next::Object || !ReadReplyObject(reader, line, reply, &results) ||
      !reader.Finish())
    return std::nullopt;
  return reply;
}

LinkResult ReadReplyValue(std::string_view value) {
  if (value.empty()) return LinkResult::Value();
  auto read = ReadJsonVariant(value);
  if (!read) return LinkResult::Error(LinkError::Protocol, QStringLiteral("a bad value"));
  return LinkResult::Value(std::move(*read));
}

BatchResults ReadBatchReplies(std::string_view value) {
  BatchResults results;
  JsonReader reader(value);
  ReadBatchValue(reader, results);
  return results;
}

}  // namespace velmora::cadlink
