#pragma once
// A pull reader of JSON text (RFC 8259) that builds the link's values as it
// goes, with no JSON document on the way: the lines of the CAD link are read
// with it on both sides. Strict: a malformed text, a number out of the double
// range, bytes that are not UTF-8 or values nested deeper than kMaxJsonDepth
// make it fail with the reason and the byte where it stopped; it never reads
// past the text. Once failed it stays failed.
//
// Numbers: a whole number without fraction or exponent within 64 bits is an
// integer, exact beyond 2^53; any other number is read to the nearest double
// (decimals of up to 19 digits in integers, the rest by std::from_chars, so
// every double written in its shortest form comes back bit for bit) and
// becomes an integer when its value is whole and fits, as the link has always
// read "1.0" or "1e5". Minus zero stays the double -0.0.
// Texts: every escape, \uXXXX pairs joined into one character; a lone
// surrogate escape is kept as that UTF-16 unit.
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadlink/Variant.h"

namespace velmora::cadlink {

inline constexpr int kMaxJsonDepth = 64;

// A number as the reader reads it: an integer, or a double when `isInteger`
// is false (held apart so that arrays of numbers make their values in place).
struct JsonNumber {
  qint64 integer = 0;
  double value = 0;
  bool isInteger = false;
};

class JsonReader {
 public:
  enum class Next { Null, Bool, Number, String, Array, Object, Nothing };

  explicit JsonReader(std::string_view text) : text_(text) {}

  // The kind of the next value, from its first character (Nothing at the end
  // of the text or before a character no value starts with).
  Next Peek();

  // An object: EnterObject, then NextMember until it gives false; an array:
  // EnterArray, then NextItem until false, reading one value after each true.
  // False from NextMember or NextItem is the end of the container, or a
  // failure when Failed().
  bool EnterObject();
  bool NextMember(std::string_view& key);  // the key is valid until the next read
  bool EnterArray();
  bool NextItem();

  bool ReadNull();
  bool ReadBool(bool& out);
  bool ReadNumber(Variant& out);  // an integer or a double
  // A text. The same plain text twice in a row (an object id that the calls
  // of one entity share) gives the same shared QString.
  bool ReadString(QString& out);
  // The same for texts that recur (member names): a plain ASCII one is made a
  // QString once per thread and shared after that.
  bool ReadSharedString(QString& out);
  // A text as UTF-8, valid until the next read (a name or a word of the
  // protocol, compared rather than kept).
  bool ReadText(std::string_view& out);
  // Any value of the link: null, boolean, number, text, array, or an object
  // reference {"ref": "o5"}. Another object is no value of the link: then
  // `isValue` is false and the rest of the value is read over (the text may
  // still be well formed).
  bool ReadVariant(Variant& out, bool& isValue);
  // Reads over one value of any kind, checking it as strictly; `span` (when
  // given) gets its text.
  bool Skip(std::string_view* span = nullptr);
  // True when nothing but white space follows.
  bool Finish();

  bool Failed() const { return failed_; }
  std::size_t Position() const { return pos_; }
  // "reason at byte N" once failed.
  QString Error() const;

 private:
  bool Fail(const char* reason);
  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }
  bool Expect(char c, const char* reason);
  bool ReadLiteral(std::string_view word);
  bool ScanNumber(std::size_t& end, bool& whole);
  // A number starting at pos_ (a digit or a minus, no white space before it).
  bool ReadNumberAt(JsonNumber& out);
  bool ReadNumberExactly(JsonNumber& out);
  // A text after its opening quote: into scratch_ (UTF-16) when `keep`.
  bool ScanString(bool keep);
  bool ReadStringAs(QString& out, bool shared);
  // A text after its opening quote, as UTF-8 into `out`, decoded into
  // `scratch` when it holds escapes.
  bool ReadRawText(std::string_view& out, std::string& scratch);
  bool AppendUtf8(bool keep);
  bool Close();
  bool ReadArrayVariant(Variant& out, bool& isValue);
  bool ReadArrayList(VariantList& out, bool& isValue);
  bool ReadObjectVariant(Variant& out, bool& isValue);

  std::string_view text_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  const char* reason_ = nullptr;
  int depth_ = 0;
  std::array<bool, kMaxJsonDepth + 1> first_{};  // no member or item read yet at that depth
  std::u16string scratch_;
  std::string key_;
  std::string word_;
  std::vector<Variant> items_;  // the items of the arrays being read, innermost last
  std::vector<JsonNumber> numbers_;  // the leading numbers of the array being read
  std::string lastPlain_;       // the last plain text read by ReadString, and its QString
  QString lastText_;
};

// The whole text as one value of the link; nothing when it is malformed, is
// followed by more than white space, or is not a value of the link.
std::optional<Variant> ReadJsonVariant(std::string_view text);

// A number that names a whole count or index: an integer, or a double with a
// whole value within 64 bits.
std::optional<qint64> WholeNumber(const Variant& number);

}  // namespace velmora::cadlink
