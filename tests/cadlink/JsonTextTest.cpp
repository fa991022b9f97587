#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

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

}  // namespace
}  // namespace velmora::cadlink
