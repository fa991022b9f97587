/*
 * Tests reading and writing the link's JSON. ReadJsonVariant and JsonReader turn one text into a
 * Variant: whole numbers become qint64, other numbers become doubles, and {"ref": text} becomes an
 * ObjectRef. AppendJson and AppendJsonString must write exactly the text that QJsonDocument
 * writes. ReadReplyLine, ReadBatchReplies and ReadRequestLine read whole reply and request lines
 * on top of this. Fixed cases pin edge values, and random sweeps with fixed seeds check doubles
 * bit for bit against std::from_chars and QJsonDocument, so any failure can be reproduced.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "cadlink/JsonReader.h"
#include "cadlink/JsonText.h"
#include "cadlink/LinkReplies.h"
#include "cadlink/LinkRequests.h"

namespace velmora::cadlink {
namespace {

// Same kind and same value; doubles bit for bit (so -0.0 is not 0).
::testing::AssertionResult Identical(const Variant& got, const Variant& want) {
  // Kinds are compared first, so the integer 1 and the double 1.0 count as different.
  if (got.kind() != want.kind())
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(got.kind()) << " for "
                                         << static_cast<int>(want.kind());
  if (got.kind() == Variant::Kind::Double) {
    // Comparing bit patterns separates -0.0 from 0.0, which == would treat as equal.
    if (std::bit_cast<quint64>(got.ToDouble()) != std::bit_cast<quint64>(want.ToDouble()))
      return ::testing::AssertionFailure() << got.ToDouble() << " for " << want.ToDouble();
    return ::testing::AssertionSuccess();
  }
  // Arrays are compared item by item, recursively, and a failure reports the index where the first
  // difference was found.
  if (got.kind() == Variant::Kind::Array) {
    if (got.ToList().size() != want.ToList().size()) return ::testing::AssertionFailure() << "length";
    for (qsizetype i = 0; i < got.ToList().size(); ++i) {
      auto item = Identical(got.ToList()[i], want.ToList()[i]);
      if (!item) return item << " at item " << i;
    }
    return ::testing::AssertionSuccess();
  }
  // All other kinds, including object references, use Variant's own ==.
  if (!(got == want)) return ::testing::AssertionFailure() << "another value";
  return ::testing::AssertionSuccess();
}

// Units builds the QString straight from UTF-16 code units, so a lone surrogate or an embedded NUL
// can be expected exactly as the reader gives it.
QString Units(std::u16string_view units) {
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

// Note the number rules here: "-0" reads as the double -0.0 because an integer cannot keep the
// sign. "1.0" and "2.5E+2" are whole, so they read as integers. 9223372036854775808 is one past
// qint64's maximum, so it reads as a double.
TEST(JsonReader, ReadsEveryValueOfTheLink) {
  const struct {
    const char* text;
    Variant want;
  } cases[] = {
      {"null", Variant()},
      {" true ", Variant(true)},
      {"false", Variant(false)},
      {"0", Variant(qint64{0})},
      {"-0", Variant(-0.0)},
      {"-0.0", Variant(-0.0)},
      {"-12", Variant(qint64{-12})},
      {"9007199254740993", Variant(qint64{9007199254740993})},  // beyond 2^53, exact
      {"9223372036854775807", Variant(std::numeric_limits<qint64>::max())},
      {"-9223372036854775808", Variant(std::numeric_limits<qint64>::min())},
      {"9223372036854775808", Variant(9223372036854775808.0)},  // beyond 64 bits: a double
      {"1.0", Variant(qint64{1})},                              // a whole value is an integer
      {"1e5", Variant(qint64{100000})},
      {"2.5E+2", Variant(qint64{250})},
      {"7500100.123456789", Variant(7500100.123456789)},
      {"0.1", Variant(0.1)},
      {"-1.5e-7", Variant(-1.5e-7)},
      {"1e300", Variant(1e300)},
      {"1.7976931348623157e308", Variant(std::numeric_limits<double>::max())},
      {"2.2250738585072014e-308", Variant(std::numeric_limits<double>::min())},
      {"5e-324", Variant(std::numeric_limits<double>::denorm_min())},
      {R"("")", Variant(QString(""))},
      {R"("a\"b\\c\/d\b\f\n\r\t")", Variant(QString("a\"b\\c/d\b\f\n\r\t"))},
      {R"("\u0041\u00e9\u0142\u00E9")", Variant(QString::fromUtf8("Aéłé"))},
      {"\"zażółć gęślą jaźń\"", Variant(QString::fromUtf8("zażółć gęślą jaźń"))},
      {R"("\ud83d\ude00")", Variant(QString::fromUtf8("\xF0\x9F\x98\x80"))},  // a pair joins
      {"\"\xF0\x9F\x98\x80\"", Variant(QString::fromUtf8("\xF0\x9F\x98\x80"))},
      {R"("a\ud800b")", Variant(Units(u"a\xD800" u"b"))},  // a lone surrogate stays that unit
      {R"("\u0000")", Variant(Units(std::u16string_view(u"\0", 1)))},
      {"[]", Variant(VariantList{})},
      {" [ 1 , [2,[3.5]] , \"x\" ] ", Variant(VariantList{1, VariantList{2, VariantList{3.5}}, "x"})},
      {R"({"ref":"o5"})", Variant(ObjectRef{"o5", nullptr, 0})},
      {R"({"ref":"o1","ref":"o2"})", Variant(ObjectRef{"o2", nullptr, 0})},  // the last one counts
      {R"([{ "ref" : "o1" },null])", Variant(VariantList{Variant(ObjectRef{"o1", nullptr, 0}), Variant()})},
      // A text read again right after itself, and an empty one after a text.
      {R"(["o1","o1","o2","o1","","",[["o2"]]])",
       Variant(VariantList{"o1", "o1", "o2", "o1", QString(""), QString(""), VariantList{VariantList{"o2"}}})},
      // References and texts in turn, each remembered apart.
      {R"([{"ref":"o1"},"AcDbLine",{"ref":"o2"},"AcDbLine",{"ref":"o2"},"o2","o1"])",
       Variant(VariantList{Variant(ObjectRef{"o1", nullptr, 0}), "AcDbLine", Variant(ObjectRef{"o2", nullptr, 0}),
                           "AcDbLine", Variant(ObjectRef{"o2", nullptr, 0}), "o2", "o1"})},
      {"[[[1,2],[]],[[3]],4]", Variant(VariantList{VariantList{VariantList{1, 2}, VariantList{}},
                                                   VariantList{VariantList{3}}, 4})},
  };
  for (const auto& c : cases) {
    const auto got = ReadJsonVariant(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_TRUE(Identical(*got, c.want)) << c.text;
  }
}

// Each text must fail, and the reader must stop inside the text with a message. "deep" is one
// level deeper than kMaxJsonDepth allows.
TEST(JsonReader, RefusesMalformedTextWithoutReadingPastIt) {
  std::string deep(kMaxJsonDepth + 1, '[');
  deep += std::string(kMaxJsonDepth + 1, ']');
  const std::string cases[] = {
      "", " ", "nul", "tru", "nulls", "01", "-01", "1.", ".5", "+1", "-", "1e", "1e+", "0x10",
      "NaN", "Infinity", "1e400", "-1e400", "1e-400",
      "[1,]", "[,1]", "[1 2]", "[1,2", "[", "]", R"({"ref":"o1",})", R"({"ref" "o1"})",
      R"({ref:"o1"})", R"({"ref":"o1")", "\"abc", R"("\x")", R"("\u12")", R"("\u12G4")", "\"\\",
      "\"a\x01b\"", "\"a\nb\"",                                // raw control characters
      "\"\xFF\"", "\"\xC0\xAF\"", "\"\xE0\x80\xAF\"",        // not UTF-8, overlong forms
      "\"\xED\xA0\x80\"", "\"\xE2\x82\"", "\"\xF4\x90\x80\x80\"",  // a surrogate, cut, past U+10FFFF
      "[1] x", "1 2", "{}x", deep,
  };
  for (const std::string& text : cases) {
    JsonReader reader(text);
    Variant value;
    bool isValue = true;
    // Finish fails if anything but whitespace follows the value, which is what rejects "[1] x", "1
    // 2" and "{}x".
    const bool read = reader.ReadVariant(value, isValue) && reader.Finish();
    EXPECT_FALSE(read) << text;
    EXPECT_TRUE(reader.Failed()) << text;
    // The failure position never runs past the end of the text, even for cut input such as "\"\\".
    EXPECT_LE(reader.Position(), text.size()) << text;
    EXPECT_FALSE(reader.Error().isEmpty()) << text;
    EXPECT_FALSE(ReadJsonVariant(text).has_value()) << text;
  }
  // As deep as allowed is read.
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  // Exactly kMaxJsonDepth levels are accepted, so the limit includes its own value.
  EXPECT_TRUE(ReadJsonVariant(deepest).has_value());
}

// These objects are well-formed, so ReadVariant and Finish both succeed, but isValue comes back
// false. One such object inside an array, as in [1,{"x":1},2], makes the whole array no value.
TEST(JsonReader, AnObjectThatIsNoReferenceIsReadOverButIsNoValue) {
  for (const char* text : {"{}", R"({"x":1})", R"({"ref":1})", R"({"ref":"o1","x":[1,{"y":2}]})",
                           R"([1,{"x":1},2])"}) {
    JsonReader reader(text);
    Variant value;
    bool isValue = true;
    EXPECT_TRUE(reader.ReadVariant(value, isValue) && reader.Finish()) << text;
    EXPECT_FALSE(isValue) << text;
    EXPECT_FALSE(ReadJsonVariant(text).has_value()) << text;
  }
}

// Every double written by the link is read back bit for bit, and the text is
// the one QJsonDocument writes, so both sides' lines stay as they were.
TEST(JsonText, DoublesRoundTripBitForBitAndReadAsQtWritesThem) {
  std::mt19937_64 random(18);
  std::vector<double> values = {0.0, -0.0, 7500100.0, 1e8, 1e15, 1e16, 9007199254740992.0,
                                9007199254740994.0, 96258933512569184.0, 1e21, 1e22, 0.1, 5e-324,
                                -1.5e-7, 123456789012.5, 7424001.123456789, 5548000.000000001};
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach every exponent. Infinities and NaNs are skipped because JSON
    // cannot write them.
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
    // random() >> 11 leaves 53 bits, the whole significand. Scaling by 2^-40 to 2^39 gives
    // ordinary-sized doubles with full trailing bits.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 40));
  }
  for (const double value : values) {
    QByteArray text;
    AppendJson(text, Variant(value));
    // Qt writes a one-element array, and mid(1, size - 2) strips the brackets to leave just the
    // number's text.
    const QByteArray qt = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    ASSERT_EQ(text, qt.mid(1, qt.size() - 2)) << value;
    const auto back = ReadJsonVariant(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    ASSERT_TRUE(back.has_value()) << text.constData();
    // -0.0 is written as 0, as QJsonDocument writes it.
    ASSERT_EQ(back->ToDouble(), value) << text.constData();
    // Zero is left out of the bit check because -0.0 is written as "0" and reads back as plain
    // zero.
    if (value != 0) {
      ASSERT_EQ(std::bit_cast<quint64>(back->ToDouble()), std::bit_cast<quint64>(value));
    }
  }
}

// Numbers as a program writes them (fixed decimals, long integers, leading
// zeros in the fraction) read to the double std::from_chars gives, bit for
// bit, whichever way the reader takes.
TEST(JsonReader, DecimalNumbersReadAsFromCharsReadsThem) {
  std::mt19937_64 random(53);
  std::vector<std::string> texts = {"0.0", "-0.5", "0.000001", "123456789012345678", "999999999999999999",
                                    "1000000000000000000", "-999999999999999999", "9007199254740993.5",
                                    "0.9007199254740993", "7500100.123456789", "0.1234567890123456789",
                                    "1.0000000000000000000001", "12345678901234567.8", "4.35"};
  for (int i = 0; i < 20000; ++i) {
    // Each text has an optional minus sign, an integer part below 10^10, and 0 to 23 decimals.
    // Many texts have more digits than a double can hold.
    std::string text = random() % 2 ? "-" : "";
    text += std::to_string(random() % 10000000000ULL);
    const int decimals = static_cast<int>(random() % 24);
    if (decimals > 0) {
      text += '.';
      for (int k = 0; k < decimals; ++k) text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    double want = 0;
    std::from_chars(text.data(), text.data() + text.size(), want);
    const auto got = ReadJsonVariant(text);
    ASSERT_TRUE(got.has_value()) << text;
    ASSERT_TRUE(got->IsNumber()) << text;
    // For an integer result the value must equal the double. When the text has no point, the
    // result must equal the full qint64 too, so "999999999999999999" keeps every digit even though
    // the double cannot.
    if (got->kind() == Variant::Kind::Integer) {
      ASSERT_EQ(static_cast<double>(got->ToInteger()), want) << text;
      ASSERT_TRUE(text.find('.') != std::string::npos || want == std::trunc(want)) << text;
      if (text.find('.') == std::string::npos) {
        qint64 exact = 0;
        std::from_chars(text.data(), text.data() + text.size(), exact);
        ASSERT_EQ(got->ToInteger(), exact) << text;
      }
    } else {
      ASSERT_EQ(std::bit_cast<quint64>(got->ToDouble()), std::bit_cast<quint64>(want)) << text;
      // A double result must never be a nonzero whole number. The zero exception leaves room for
      // texts like "-0.000", which read as the double -0.0.
      ASSERT_NE(std::trunc(want) == want && want != 0, true) << text;  // whole values are integers
    }
  }
}

// The double std::from_chars reads from `text`, and the reader's value as a
// double: bit for bit the same, and an integer only for a whole value.
::testing::AssertionResult ReadAsFromChars(const std::string& text) {
  double want = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), want);
  // Texts that std::from_chars does not consume completely fail the helper itself, so the
  // comparison never rests on a half-read reference value.
  if (error != std::errc() || end != text.data() + text.size())
    return ::testing::AssertionFailure() << "from_chars refuses it";
  const auto got = ReadJsonVariant(text);
  if (!got || !got->IsNumber()) return ::testing::AssertionFailure() << "no number";
  // An integer result passes only when the reference double is whole and the integer converts to
  // exactly that double.
  if (got->kind() == Variant::Kind::Integer) {
    if (std::trunc(want) != want || static_cast<double>(got->ToInteger()) != want)
      return ::testing::AssertionFailure() << "integer " << got->ToInteger() << " for " << want;
    return ::testing::AssertionSuccess();
  }
  if (std::bit_cast<quint64>(got->ToDouble()) != std::bit_cast<quint64>(want))
    return ::testing::AssertionFailure() << got->ToDouble() << " for " << want;
  return ::testing::AssertionSuccess();
}

// Decimals of 17 to 19 digits (coordinates written in full) are read without
// std::from_chars: ties between two doubles, rounding up into the next power
// of two, 19 digits beyond 2^63, and a few hundred thousand doubles as
// std::to_chars writes them, shortest and with 17 digits.
TEST(JsonReader, LongDecimalsReadBitForBitAsFromChars) {
  // 9007199254740993.0 lies exactly halfway between 9007199254740992 and 9007199254740994, and
  // round-half-to-even gives the first. Near 562949953421312 (2^49), doubles are 0.125 apart, so
  // .0625 and .1875 are exact ties. The cases .0626 and .0624 sit just above and just below the
  // tie.
  const char* const hard[] = {
      "9007199254740993.0",  "9007199254740995.0",   "-9007199254740993.0", "562949953421312.0625",
      "562949953421312.1875", "562949953421312.0626", "562949953421312.0624", "9007199254740991.9",
      "9007199254740991.5",  "9.999999999999999999", "0.999999999999999999", "0.123456789012345678",
      "1.844674407370955161", "7500123.4567890123",  "5548000.0000000019",  "-5548000.0000000019",
      "0.900719925474099312", "4503599627370495.5",  "4503599627370496.25", "99999999999999999.5",
      // Within 2^-80 above a midpoint: only the remainder of the division
      // tells them from a tie.
      "64.00000175117720147", "64.00001425860617843", "8.000007863908824568", "1.000012466166115499",
  };
  for (const char* text : hard) EXPECT_TRUE(ReadAsFromChars(text)) << text;

  std::mt19937_64 random(2053);
  char buffer[64];
  // A digits value of 0 writes the shortest text that reads back exactly. 17 writes 17 significant
  // digits, which often means more than the shortest form and sends the reader down the
  // long-decimal path.
  const auto written = [&](double value, int digits) {
    const auto result = digits == 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                    : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                    std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
  };
  for (int i = 0; i < 100000; ++i) {
    // Coordinates of the national grids, any double of ordinary size, and
    // any finite double at all.
    const double coordinate = 4000000.0 + static_cast<double>(random() % 4000000000000000ULL) / 1e9;
    const double ordinary = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 90);
    const double any = std::bit_cast<double>(random());
    for (const double value : {coordinate, ordinary, any}) {
      // The raw bit patterns can be infinite or NaN, and from_chars cannot take those as reference
      // values.
      if (!std::isfinite(value)) continue;
      for (const int digits : {0, 17}) {
        const std::string text = written(value, digits);
        ASSERT_TRUE(ReadAsFromChars(text)) << text;
      }
    }
  }
}

// Arrays that start with numbers are read in one go; read the general way
// (behind a text as their first item) they give the same items, and the
// same failure at the same place.
TEST(JsonReader, ArraysOfNumbersReadAsTheGeneralWayReadsThem) {
  // Each text is read as written (starting with a number) and again with an empty text as its
  // first item. The cases include arrays that switch kinds partway through, nested arrays, and
  // failures at different places.
  const std::string cases[] = {
      "[1,2,3]", "[ 1 , -0 , 2.5e3 , 1.0 ]", "[0.1,7500100.123456789,-5548000.0000000019]",
      "[9223372036854775807,-9223372036854775808,9223372036854775808]",
      "[1,\"x\",2]", "[1, [2,3] ,4]", "[1,2, null, true]", "[-1,{\"ref\":\"o4\"}]", "[5,{\"x\":1}]",
      "[1,2", "[1 2]", "[1,]", "[1,,2]", "[1,2 x]", "[1,2,-]", "[1,2,1e400]", "[1.,2]", "[01]", "[1,2]]",
      "[1,2,[3,[4,\"\xFF\"]]]", "[ 7 ]", "[3,\n4\t]",
  };
  for (const std::string& text : cases) {
    // Replacing "[" with "[\"\"," adds three bytes, so "[1,2]" becomes "[\"\",1,2]" and every
    // failure position moves on by exactly 3.
    const std::string general = "[\"\"," + text.substr(1);
    JsonReader fast(text);
    JsonReader slow(general);
    Variant fastValue, slowValue;
    bool fastIsValue = true, slowIsValue = true;
    const bool fastRead = fast.ReadVariant(fastValue, fastIsValue) && fast.Finish();
    const bool slowRead = slow.ReadVariant(slowValue, slowIsValue) && slow.Finish();
    ASSERT_EQ(fastRead, slowRead) << text;
    if (!fastRead) {
      EXPECT_EQ(fast.Position() + 3, slow.Position()) << text;
      // Messages are compared only up to " at byte", because the byte offsets legitimately differ
      // by 3.
      EXPECT_EQ(fast.Error().section(" at byte", 0, 0), slow.Error().section(" at byte", 0, 0)) << text;
      continue;
    }
    ASSERT_EQ(fastIsValue, slowIsValue) << text;
    if (!fastIsValue) continue;
    // The leading empty text is dropped before comparing, so both ways of reading must yield the
    // same items.
    VariantList items = slowValue.ToList();
    items.removeFirst();
    EXPECT_TRUE(Identical(fastValue, Variant(items))) << text;
  }
}

// The texts include quotes, backslashes, control characters, characters outside the BMP and lone
// surrogates. Each must be written exactly as QJsonDocument writes it and then read back
// unchanged.
TEST(JsonText, TextsAreWrittenAsQtWritesThemAndReadBack) {
  const QString texts[] = {
      QString(""),
      QString::fromUtf8("zażółć \"gęślą\" \\ jaźń / \x7F"),
      QString::fromUtf8("\b\f\n\r\t\x01\x1F"),
      QString::fromUtf8("\xF0\x9F\x98\x80 \xE2\x82\xAC"),
      Units(u"\xD800 \xDC00 \xDBFF\xDFFF"),
  };
  for (const QString& text : texts) {
    QByteArray line;
    AppendJsonString(line, text);
    const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    EXPECT_EQ(line, qt.mid(1, qt.size() - 2));
    const auto back = ReadJsonVariant(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    ASSERT_TRUE(back.has_value()) << line.constData();
    EXPECT_EQ(back->ToString(), text) << line.constData();
  }
}

TEST(LinkReplies, KeysInAnyOrderTheLastOfTwoAndLooseFields) {
  // The id 7.0 is a whole value, so it is accepted as 7. The unknown "extra" field is read over
  // and ignored.
  const auto reply = ReadReplyLine(R"({"value":[1,{"ref":"o2"}],"ok":true,"id":7.0,"extra":{"a":[]}})");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->id, 7);
  EXPECT_TRUE(reply->ok);
  EXPECT_TRUE(Identical(ReadReplyValue(reply->value).value, VariantList{1, Variant(ObjectRef{"o2", nullptr, 0})}));

  // When a key appears twice, the last one counts, so the id is 4, not 3.
  const auto failed = ReadReplyLine(R"({"error":{"code":"busy","message":"Zajęty"},"id":3,"ok":1,"id":4})");
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->id, 4);
  EXPECT_FALSE(failed->ok);  // only true is true
  EXPECT_EQ(failed->code, "busy");
  EXPECT_EQ(failed->message, QString::fromUtf8("Zajęty"));

  // A text id does not make the line fail; the reply comes back with id -1.
  EXPECT_EQ(ReadReplyLine(R"({"id":"3","ok":true})")->id, -1);
  EXPECT_TRUE(ReadReplyValue(ReadReplyLine(R"({"id":1,"ok":true})")->value).value.IsEmpty());
  // A value that is an object but not a reference is a Protocol error, not an empty value.
  EXPECT_EQ(ReadReplyValue(R"({"x":1})").error, LinkError::Protocol);
  // Each of these is refused: an empty line, a top level that is not an object, an unclosed array,
  // text after the object, and a line cut off partway.
  for (const char* line : {"", "[1]", R"({"id":1,"ok":true,"value":[1,2})", R"({"id":1} {)", "{\"id\":1,"})
    EXPECT_FALSE(ReadReplyLine(line).has_value()) << line;

  // Every entry gets its own result, and one bad entry does not spoil the others. Both an entry
  // that is not an object and a value that is not a link value become Protocol errors.
  const BatchResults results = ReadBatchReplies(
      R"([{"ok":true,"value":"AcDbLine"},{"ok":false,"error":{"code":"skipped","message":"call 0 failed"}},5,{"ok":true,"value":{"x":1}}])");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].value, Variant("AcDbLine"));
  EXPECT_EQ(results[1].error, LinkError::Skipped);
  EXPECT_EQ(results[2].error, LinkError::Protocol);  // an entry that is not an object
  EXPECT_EQ(results[3].error, LinkError::Protocol);  // a value that is no value of the link
  // Batch text that is not an array gives no results at all.
  EXPECT_TRUE(ReadBatchReplies("{}").empty());
}

// A batch reply is read with its line when "ok": true comes before its value;
// whatever the order of the keys, the results are those of its value's text.
TEST(LinkReplies, ABatchReplyReadWithItsLineGivesTheResultsOfItsValue) {
  // readWithLine is true only when "ok": true comes before "value". When a key is repeated, as in
  // the third case, the early reading is given up and the line is left to be read later.
  const struct {
    const char* line;
    bool readWithLine;
  } cases[] = {
      {R"({"id":4,"ok":true,"value":[{"ok":true,"value":{"ref":"o9"}},{"ok":true,"value":[1.5,2,0]},)"
       R"({"ok":false,"error":{"code":"skipped","message":"call 0 failed"}},7,{"value":"x","ok":true}]})",
       true},
      {R"({"id":4,"value":[{"ok":true,"value":"AcDbLine"}],"ok":true})", false},  // ok after the value
      {R"({"id":4,"ok":true,"value":[{"ok":true,"value":1}],"ok":false,"value":[],"ok":true})", false},
      {R"({"ok":true,"value":{"x":1},"id":4})", true},  // not an array: no results
      {R"({"ok":true,"id":4})", false},
      {R"({"id":4,"ok":false,"error":{"code":"protocol","message":"no calls"}})", false},
  };
  for (const auto& c : cases) {
    // The vector starts with three stale Busy errors. When the value is read with the line, the
    // results must have exactly the length of the value's own results, so nothing from the stale
    // three may remain.
    BatchResults results(3, LinkResult::Error(LinkError::Busy));  // stale results of another line
    const auto reply = ReadReplyLine(c.line, results);
    ASSERT_TRUE(reply.has_value()) << c.line;
    EXPECT_EQ(reply->id, 4) << c.line;
    EXPECT_EQ(reply->valueRead, c.readWithLine) << c.line;
    // Passing a results vector must not change the value text that the reply carries.
    EXPECT_EQ(reply->value, ReadReplyLine(c.line)->value) << c.line;
    if (!reply->valueRead) continue;
    const BatchResults want = ReadBatchReplies(reply->value);
    ASSERT_EQ(results.size(), want.size()) << c.line;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(results[i].error, want[i].error) << c.line << " entry " << i;
      EXPECT_TRUE(Identical(results[i].value, want[i].value)) << c.line << " entry " << i;
      EXPECT_EQ(results[i].message, want[i].message) << c.line << " entry " << i;
    }
  }
  // A malformed value inside the batch, or text after the object, refuses the whole line even when
  // a results vector is given.
  BatchResults results;
  for (const char* line : {R"({"id":1,"ok":true,"value":[{"ok":true,"value":[1,2}]})",
                           R"({"id":1,"ok":true,"value":[{"ok":true}]} x)"})
    EXPECT_FALSE(ReadReplyLine(line, results).has_value()) << line;
}

TEST(LinkRequests, FieldsAsTheServerLooksAtThem) {
  // QJsonObject's order of keys, as a single request goes on the wire.
  const auto single = ReadRequestLine(R"({"args":[[1.5,2,0]],"id":12,"name":"Move","obj":"o3","op":"call"})");
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(single->id, 12);
  EXPECT_EQ(single->call.op, RequestOp::Call);
  EXPECT_EQ(single->call.target, CallRequest::Target::Id);
  EXPECT_EQ(single->call.object, 3);
  EXPECT_EQ(single->call.name, QString("Move"));
  EXPECT_TRUE(Identical(single->call.args, VariantList{VariantList{1.5, 2, 0}}));

  // Three batch calls cover three cases: an "obj" that names a result, an entry that is a bare
  // number, and a set whose value and args cannot be used. The line is still read, and each call
  // records what it found.
  const auto batch = ReadRequestLine(
      R"({"id":2,"op":"batch","calls":[{"op":"get","obj":{"result":0,"x":1},"name":"N","after":1.5},)"
      R"(7,{"op":"set","obj":"app","name":"V\u00e9\ud800","value":{"x":1},"args":null}]})");
  ASSERT_TRUE(batch.has_value());
  ASSERT_TRUE(batch->hasCalls);
  ASSERT_EQ(batch->calls.size(), 3u);
  EXPECT_EQ(batch->calls[0].target, CallRequest::Target::Result);
  EXPECT_EQ(batch->calls[0].resultOf, 0);
  EXPECT_TRUE(batch->calls[0].hasAfter);
  // "after" is present but 1.5 is not a whole number, so hasAfter is true and the value is -1.
  EXPECT_EQ(batch->calls[0].after, -1);  // not a whole number
  EXPECT_EQ(batch->calls[0].name, QString("N"));
  // The bare 7 is kept as a call marked as not an object, rather than making the whole batch fail.
  EXPECT_FALSE(batch->calls[1].isObject);
  // The escapes are decoded to code units, and the lone surrogate is kept as it stands.
  EXPECT_EQ(batch->calls[2].name, Units(u"V\u00e9\xD800"));
  EXPECT_TRUE(batch->calls[2].hasValue);
  // The value {"x":1} is present but is not a link value, so hasValue is true and valueIsValue is
  // false.
  EXPECT_FALSE(batch->calls[2].valueIsValue);
  EXPECT_TRUE(batch->calls[2].hasArgs);
  EXPECT_FALSE(batch->calls[2].argsAreValues);  // null: no array, refused by the server

  // Names alike in length and ends, in turn, each read as itself.
  const auto names = ReadRequestLine(
      R"({"id":3,"op":"batch","calls":[{"name":"Move"},{"name":"Mode"},{"name":"Move"},{"name":"M\u006fde"}]})");
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(names->calls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(names->calls[i].name, QString(i % 2 ? "Mode" : "Move")) << i;

  // An id of -0 reads as 0. A text field that is not a string gives no text, and the other fields
  // are still read.
  const auto execute = ReadRequestLine(R"({"id":-0,"op":"execute","topic":"System","text":7,"wait":true})");
  ASSERT_TRUE(execute.has_value());
  EXPECT_EQ(execute->id, 0);
  EXPECT_EQ(execute->topic, QString("System"));
  EXPECT_FALSE(execute->text.has_value());
  EXPECT_TRUE(execute->wait);

  // A fractional or missing id leaves id empty, but the line itself is still read.
  EXPECT_FALSE(ReadRequestLine(R"({"id":1.5,"op":"get"})")->id.has_value());
  EXPECT_FALSE(ReadRequestLine(R"({"op":"get"})")->id.has_value());
  // Non-JSON text, a top level that is not an object, and an unclosed object are each refused.
  for (const char* line : {"not json", "[1]", R"({"id":1,"op":"batch","calls":[{"op":"get"})"})
    EXPECT_FALSE(ReadRequestLine(line).has_value()) << line;
}

}  // namespace
}  // namespace velmora::cadlink
