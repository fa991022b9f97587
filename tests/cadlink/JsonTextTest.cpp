#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "cadlink/JsonText.h"

namespace velmora::cadlink {
namespace {

// The compact text QJsonDocument gives for one value (written inside an
// array, as it writes no bare values).
QByteArray QtText(const QJsonValue& value) {
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// Every UTF-16 unit, between ASCII letters, at the start and at the end: the
// plain ASCII run, the short and \u00XX escapes, two- and three-byte UTF-8,
// surrogate pairs and lone surrogates, exactly as QJsonDocument writes them.
TEST(JsonWriter, EveryUtf16UnitIsWrittenAsQtWritesIt) {
  QByteArray line;
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const QChar c(static_cast<char16_t>(unit));
    for (const QString& text : {QString("ab") + c + "cd", QString(c), QString(c) + c}) {
      line.resize(0);
      AppendJsonString(line, text);
      ASSERT_EQ(line, QtText(text)) << "unit " << static_cast<unsigned>(unit);
    }
  }
  const QString pairs[] = {
      QString::fromUtf8("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF x \xF0\x9F\x98\x80"),  // first, last, one between
      QString(QChar(0xD800)) + QChar(0xD800) + QChar(0xDC00),                    // lone high, then a pair
      QString(QChar(0xDC00)) + QChar(0xD800),                                    // low before high: both lone
  };
  for (const QString& text : pairs) {
    line.resize(0);
    AppendJsonString(line, text);
    EXPECT_EQ(line, QtText(text));
  }
}

// One writer after text already in the array, from a room far too small:
// every value lands after the text before it, as Qt writes it, and writing
// goes on after Finish.
TEST(JsonWriter, ValuesFollowTheTextBeforeThemWhateverTheRoom) {
  const VariantList values = {
      Variant(),
      true,
      false,
      0,
      std::numeric_limits<qint64>::min(),
      std::numeric_limits<qint64>::max(),
      -0.0,
      7500100.25,
      9007199254740992.0,
      96258933512569184.0,
      -1.5e-7,
      std::numeric_limits<double>::infinity(),
      QString(),
      QString(5000, QChar(0x01)),  // six bytes for each unit
      QString::fromUtf8("Zażółć \"gęślą\"\\jaźń\n"),
      Variant(ObjectRef{"o17", nullptr, 0}),
      VariantList{},
      VariantList{PointVariant(5600150.3, 7500125.5), VariantList{VariantList{1, "x"}},
                  Variant(ObjectRef{"app", nullptr, 0})},
  };
  QByteArray line("[");
  QByteArray want("[");
  {
    JsonWriter out(line, 1);
    bool first = true;
    for (const Variant& value : values) {
      if (!first) {
        out.Raw(',');
        want.append(',');
      }
      first = false;
      out.Value(value);
      want.append(QtText(value.ToJson()));
    }
    out.Finish();
    EXPECT_EQ(line, want);
    out.Raw("]");
  }
  want.append(']');
  EXPECT_EQ(line, want);
  EXPECT_EQ(line, QJsonDocument(Variant(values).ToJson().toArray()).toJson(QJsonDocument::Compact));

  // The same array again in a kept buffer, after a shorter text than its room.
  line.resize(0);
  AppendJson(line, "x");
  line.resize(0);
  AppendJson(line, values);
  EXPECT_EQ(line, want);
}

// Doubles that are no whole numbers come out as to_chars writes them, the
// shortest text that reads back bit for bit: short decimals (written without
// to_chars), their neighbours a unit in the last place away, values next to
// powers of two and ten, the largest magnitudes with a fraction, and a few
// hundred thousand drawn at random as decimals and as bits.
TEST(JsonWriter, DoublesAreWrittenAsToCharsWritesThem) {
  const auto check = [](double value) -> ::testing::AssertionResult {
    if (!std::isfinite(value) || std::fabs(value) > 9007199254740992.0 || std::trunc(value) == value)
      return ::testing::AssertionSuccess();  // null, or written as a whole number
    char want[32];
    const std::string_view wanted(want, static_cast<std::size_t>(std::to_chars(want, want + sizeof want, value).ptr - want));
    QByteArray line;
    AppendJson(line, value);
    if (std::string_view(line.constData(), static_cast<std::size_t>(line.size())) == wanted)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << line.constData() << " for " << wanted << " (bits "
                                         << std::bit_cast<quint64>(value) << ")";
  };
  const auto around = [&](double value) {
    for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300), -value})
      ASSERT_TRUE(check(v));
  };
  for (double value : {1.5, 0.1 + 0.2, 1.1, 1.0001, 1.00001, 9.9999, 99999.9999, 7424001.5, 5548000.25, 5548000.125,
                       5548000.0625, 5548000.00625, 7500125.987654321, 1234567.8901, 4503599627370495.5,
                       2251799813685247.75, 1125899906842623.875, 562949953421311.9375, 70368744177663.9999,
                       8796093022207.9999, 1099511627775.9999, 1.0 / 3, 2.0 / 3, 0.5, 0.9999, 0.0001, 1e-7, 5e-324})
    around(value);
  for (int e = 0; e <= 53; ++e) {
    const double power = std::ldexp(1.0, e);
    around(power);
    around(power + 0.5);
    around(power - 0.0625);
    around(power * 1.1);
  }
  for (double power = 1; power < 1e16; power *= 10) {
    around(power + 0.1);
    around(power - 0.1);
    around(power + 0.0001);
  }
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 100000; ++i) {
    const int places = 1 + static_cast<int>(random() % 6);
    const auto digits = static_cast<double>(random() % (quint64{1} << (1 + random() % 53)));
    ASSERT_TRUE(check(digits / std::pow(10.0, places)));
    ASSERT_TRUE(check(std::nextafter(digits / std::pow(10.0, places), 0.0)));
  }
  for (int i = 0; i < 100000; ++i) {
    // Magnitudes from 1/2 to 2^53, any bits below.
    const quint64 exponent = 1022 + random() % 54;
    ASSERT_TRUE(check(std::bit_cast<double>((exponent << 52) | (random() & ((quint64{1} << 52) - 1)))));
  }
}

}  // namespace
}  // namespace velmora::cadlink
