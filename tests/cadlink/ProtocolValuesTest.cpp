/*
 * Checks the values the link sends as JSON lines. Variant values must keep their kind and full
 * precision through EncodeLine and DecodeLine. The file also covers loose number conversions and
 * JSON shapes that FromJson refuses, the wire names of LinkError codes, and how LineBuffer splits
 * received pieces into lines under a byte limit. Travel is the helper that sends a value through
 * the wire form and back.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "LinkTestSupport.h"
#include "cadlink/LineFraming.h"
#include "cadlink/LinkResult.h"
#include "cadlink/Variant.h"

namespace velmora::cadlink {
namespace {

// Through the wire form: encoded as a line and read back.
Variant Travel(const Variant& value) {
  // EncodeLine takes an object, so the value is put under a "value" key; DecodeLine refuses an
  // array at the top, as shown below.
  const QByteArray line = EncodeLine(QJsonObject{{"value", value.ToJson()}});
  // Trimming drops the single line break that EncodeLine ends each line with.
  auto object = DecodeLine(line.trimmed());
  EXPECT_TRUE(object.has_value());
  // If FromJson refuses the value, the text "lost" comes back, which matches none of the values
  // tested.
  return Variant::FromJson(object->value("value")).value_or(Variant("lost"));
}

TEST(Variant, SurvivesTheWireWithKindAndFullPrecision) {
  // The values cover null, bool, and the integer -(2^53-1), the widest a double holds exactly.
  // They also include doubles needing 16 or 17 digits, a tiny negative, text with quotes, a
  // backslash, a newline and Polish letters, a point, and a nested list holding an object
  // reference.
  const Variant values[] = {
      Variant(),
      Variant(true),
      Variant(qint64{7500100}),
      Variant(qint64{-9007199254740991}),
      Variant(7500100.123456789),
      Variant(5600200.000000001),
      Variant(0.1),
      Variant(-1e-300),
      Variant("zażółć \"gęślą\" \\ jaźń\n"),
      PointVariant(7500100.25, 5600200.5, 0),
      Variant(VariantList{Variant(ObjectRef{"o7", nullptr, 0}), VariantList{1, "a"}, Variant()}),
  };
  for (const Variant& value : values) {
    const Variant back = Travel(value);
    EXPECT_EQ(back, value);
    // Kind is compared on its own because equality can hold across kinds, as the whole-double case
    // below shows.
    EXPECT_EQ(back.kind(), value.kind()) << testing::PrintToString(value);
  }
}

TEST(Variant, NumbersConvertLooselyAndOtherObjectsAreRefused) {
  EXPECT_EQ(Variant(qint64{3}).ToDouble(), 3.0);
  // Converting to an integer truncates, so 2.9 gives 2. A text asked for a double gives the
  // default passed in, and a non-list gives an empty list.
  EXPECT_EQ(Variant(2.9).ToInteger(), 2);
  EXPECT_TRUE(Variant(qint64{1}).ToBool());
  EXPECT_EQ(Variant("x").ToDouble(-1), -1);
  EXPECT_TRUE(Variant(5).ToList().isEmpty());
  // A whole double is written without a fraction and comes back as an integer
  // of the same value, which compares equal.
  EXPECT_EQ(Travel(Variant(7500100.0)).kind(), Variant::Kind::Integer);
  EXPECT_EQ(Travel(Variant(7500100.0)), Variant(7500100.0));
  EXPECT_EQ(Travel(PointVariant(1.5, 2, 0)), PointVariant(1.5, 2, 0));
  // Values of different kinds are equal only when they are the same number: 1 differs from 1.5,
  // and a number never equals a text.
  EXPECT_NE(Variant(1), Variant(1.5));
  EXPECT_NE(Variant(1), Variant("1"));
  // An object with an unknown key is refused, and so is a "ref" holding a number. An array with
  // one such element is refused whole.
  EXPECT_FALSE(Variant::FromJson(QJsonObject{{"x", 1}}).has_value());
  EXPECT_FALSE(Variant::FromJson(QJsonObject{{"ref", 1}}).has_value());
  EXPECT_FALSE(Variant::FromJson(QJsonArray{1, QJsonObject{{"x", 1}}}).has_value());
}

TEST(LinkErrorNames, WireNamesRoundTripAndUnknownIsProtocol) {
  // Each of the six codes must come back from its own name.
  for (LinkError code : {LinkError::Busy, LinkError::NoMember, LinkError::BadArgs,
                         LinkError::BadRef, LinkError::Failed, LinkError::Protocol})
    EXPECT_EQ(LinkErrorFromName(LinkErrorName(code)), code);
  EXPECT_EQ(LinkErrorName(LinkError::NoMember), "no-member");
  // Any name that is not known, "ok" included, maps to Protocol.
  EXPECT_EQ(LinkErrorFromName("ok"), LinkError::Protocol);
  EXPECT_EQ(LinkErrorFromName("whatever"), LinkError::Protocol);
}

TEST(LineBuffer, SplitsPiecesIntoLinesAndDetectsOverlongOnes) {
  // The limit is 8 bytes. The first piece holds one whole line ending in CR LF, which is stripped,
  // plus the start of the next line, which is kept until ":2}\n" completes it.
  LineBuffer lines(8);
  lines.Append("{\"a\":1}\r\n{\"b\"");
  EXPECT_EQ(lines.TakeLine().value(), "{\"a\":1}");
  EXPECT_FALSE(lines.TakeLine().has_value());
  EXPECT_FALSE(lines.Overflowed());
  lines.Append(":2}\n");
  EXPECT_EQ(lines.TakeLine().value(), "{\"b\":2}");
  // Nine bytes with no line break exceed the limit of 8, so no line comes out and Overflowed turns
  // true.
  lines.Append("123456789");
  EXPECT_FALSE(lines.TakeLine().has_value());
  EXPECT_TRUE(lines.Overflowed());
  // A raw line break inside a text never reaches the wire.
  EXPECT_EQ(EncodeLine(QJsonObject{{"t", "a\nb"}}).count('\n'), 1);
  EXPECT_FALSE(DecodeLine("[1,2]").has_value());
  EXPECT_FALSE(DecodeLine("{bad").has_value());
}

}  // namespace
}  // namespace velmora::cadlink
