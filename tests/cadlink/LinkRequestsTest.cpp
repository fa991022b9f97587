// A server reads every line of a connection into the same RequestLine: what a
// line holds must not depend on the lines read into it before.
#include <gtest/gtest.h>

#include <string>

#include "cadlink/JsonText.h"
#include "cadlink/LinkRequests.h"

namespace velmora::cadlink {
namespace {

// Writes a value as JSON text, so args and value can be shown and compared as text.
QString Json(const Variant& value) {
  QByteArray text;
  AppendJson(text, value);
  return QString::fromUtf8(text);
}

// Everything the server looks at of a call, as text for a readable failure.
std::string Describe(const CallRequest& call) {
  // Lists every field of a call that the server reads; two calls whose descriptions are equal hold
  // the same call as far as the server is concerned.
  QString text = QStringLiteral("object=%1 op=%2:%3 target=%4 obj=%5 result=%6 after=%7/%8 name=%9")
                     .arg(call.isObject)
                     .arg(static_cast<int>(call.op))
                     .arg(call.OpText())
                     .arg(static_cast<int>(call.target))
                     .arg(call.object)
                     .arg(call.resultOf)
                     .arg(call.hasAfter)
                     .arg(call.after)
                     .arg(call.name ? *call.name : QStringLiteral("<none>"));
  // Args and value are written out only when marked as values, and argsHoldObjects is shown only
  // together with argsAreValues; the seventh arg fills %7.
  text += QStringLiteral(" args=%1/%2/%3/%7 value=%4/%5/%6")
              .arg(call.hasArgs)
              .arg(call.argsAreValues)
              .arg(call.argsAreValues ? Json(call.args) : QString())
              .arg(call.hasValue)
              .arg(call.valueIsValue)
              .arg(call.valueIsValue ? Json(call.value) : QString())
              .arg(call.argsAreValues && call.argsHoldObjects);
  return text.toStdString();
}

std::string Describe(const RequestLine& line) {
  // Fields that are absent print as "-", so an absent field and an empty one do not look alike.
  std::string text = "id=" + (line.id ? std::to_string(*line.id) : std::string("-"));
  text += " topic=" + (line.topic ? line.topic->toStdString() : std::string("-"));
  text += " text=" + (line.text ? line.text->toStdString() : std::string("-"));
  // The single call is always described, even on a batch line, so any fields left over in it show
  // up.
  text += " wait=" + std::to_string(line.wait) + " calls=" + std::to_string(line.hasCalls) + " [" +
          Describe(line.call) + "]";
  // Each batch call goes on its own line, so a batch that kept too many or too few calls shows up.
  for (const CallRequest& call : line.calls) text += "\n  " + Describe(call);
  return text;
}

TEST(LinkRequests, ALineReadsTheSameIntoTheRequestOfEarlierLines) {
  // Each line leaves fields the next has not, and batches grow and shrink.
  const char* const lines[] = {
      R"({"id":1,"op":"batch","calls":[{"op":"call","obj":"o12","name":"Move","args":[[1.5,2,0],[3,4,0]],"after":0},)"
      R"({"op":"set","obj":{"result":0},"name":"Color","value":[1,{"ref":"o2"}],"args":[7]},7,)"
      R"({"op":"jump","obj":"app","name":"x","args":[{"x":1}],"value":{"y":2}}]})",
      R"({"id":2,"op":"batch","calls":[{"op":"release","obj":"o3"}]})",
      R"({"id":3,"op":"batch","calls":[{"op":"get","obj":"o4","name":"Name"},{"op":"call","obj":"x","name":"N","args":[]},)"
      R"({},{"op":"call","obj":"o5","name":"Item","args":[1]},{"op":"get","obj":"app","name":"A"}]})",
      R"({"id":4,"op":"call","obj":"o5","name":"Item","args":[2],"value":3,"after":1})",
      R"({"id":5,"op":"execute","topic":"T","text":"x","wait":true})",
      R"({"id":6,"op":"batch","calls":[{"op":"get","obj":"o4","name":"Name"}],"calls":[{"op":"set"},{"op":"get"}]})",
      R"({"op":"get"})",
      R"({"id":7,"op":"batch","calls":[{"op":"get","obj":"o4","name":"Name"},{"op":"call","obj":"o5","name":"Move","args":[[1,2]]},)"
      R"({"op":"call","obj":"o6","name":"Move","args":5},{"op":"get","obj":"o7","name":"Name"}]})",
      R"({"id":8,"op":"batch","calls":[{"op":"get","obj":"o4"},{"op":"call","obj":"o5","name":"Move","args":[[1,2]]}]})",
  };
  // Kept is reused for every line, the way a server reuses one per connection, so any field left
  // over from an earlier line makes its description differ from the fresh reading.
  RequestLine kept;
  // A second round reads each line after the last line too, for example the three-call first batch
  // right after the two-call batch of id 8.
  for (int round = 0; round < 2; ++round) {
    for (const char* line : lines) {
      SCOPED_TRACE(line);
      // The same line read into a new request, to compare against.
      const auto alone = ReadRequestLine(line);
      ASSERT_TRUE(alone.has_value());
      ASSERT_TRUE(ReadRequestLine(line, kept));
      EXPECT_EQ(Describe(kept), Describe(*alone));
    }
  }
  // A malformed line is refused; the next line reads as alone again.
  EXPECT_FALSE(ReadRequestLine(R"({"id":9,"op":"batch","calls":[{"op":"get","obj":"o4","name":"N"},{"op":]})", kept));
  // After the refused line, which broke off in the middle of a call, reading into kept must again
  // match a fresh reading.
  const auto alone = ReadRequestLine(lines[1]);
  ASSERT_TRUE(ReadRequestLine(lines[1], kept));
  EXPECT_EQ(Describe(kept), Describe(*alone));
}

// Only "app" and "o" followed by a number with no sign, no leading zero and nothing around it are
// numbered; 999999999999999999 (18 digits) is taken and 1000000000000000000 is not.
TEST(LinkRequests, ObjectIdsAsTheServerNumbersThem) {
  const struct {
    const char* id;
    qint64 number;
  } cases[] = {{"o1", 1},  {"o42", 42}, {"o999999999999999999", 999999999999999999}, {"app", kApplicationObject},
               {"o", kNoObject}, {"o0", kNoObject}, {"o01", kNoObject}, {"O1", kNoObject}, {"o1 ", kNoObject},
               {"o+1", kNoObject}, {"o-1", kNoObject}, {"o1x", kNoObject}, {"1", kNoObject}, {"", kNoObject},
               {"App", kNoObject}, {"apps", kNoObject}, {"o1000000000000000000", kNoObject}};
  for (const auto& c : cases) {
    // The string_view and QString overloads must agree on every case.
    EXPECT_EQ(ObjectNumber(std::string_view(c.id)), c.number) << c.id;
    EXPECT_EQ(ObjectNumber(QString::fromLatin1(c.id)), c.number) << c.id;
  }
}

}  // namespace
}  // namespace velmora::cadlink
