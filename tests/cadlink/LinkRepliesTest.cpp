// Batch replies read straight from their text in the form servers write them:
// every line gives what the general reading of its value gives, kind for kind
// and bit for bit, and a line it refuses is refused either way.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>
#include <string>

#include "cadlink/LinkReplies.h"

namespace velmora::cadlink {
namespace {

::testing::AssertionResult Same(const Variant& got, const Variant& want) {
  // Kinds are compared first, so the same number read as one kind never passes for that number
  // read as another kind, and the switch below only ever compares like with like.
  if (got.kind() != want.kind())
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(got.kind()) << " for "
                                         << static_cast<int>(want.kind());
  switch (got.kind()) {
    case Variant::Kind::Double:
      // Doubles are compared by their bit patterns rather than with ==, so 0.0 and -0.0 count as
      // different and a NaN matches an identical NaN; plain == would get both cases wrong.
      if (std::bit_cast<quint64>(got.ToDouble()) != std::bit_cast<quint64>(want.ToDouble()))
        return ::testing::AssertionFailure() << got.ToDouble() << " for " << want.ToDouble();
      return ::testing::AssertionSuccess();
    case Variant::Kind::Array:
      // Arrays must have the same length before their items are compared one by one through Same
      // itself, so nested arrays are checked at every depth.
      if (got.ToList().size() != want.ToList().size()) return ::testing::AssertionFailure() << "length";
      for (qsizetype i = 0; i < got.ToList().size(); ++i)
        if (auto item = Same(got.ToList()[i], want.ToList()[i]); !item) return item << " at item " << i;
      return ::testing::AssertionSuccess();
    case Variant::Kind::Object:
      // References are compared as whole values through their own ==, not just by id.
      if (got.ToObject() == want.ToObject()) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "another reference";
    default:
      // Every other kind (null, bool, integers, strings) falls back to Variant's own equality.
      if (got == want) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "another value";
  }
}

// The line read as a batch reply gives the id, value text and results that
// reading it as a plain reply and then its value gives; both refuse the same lines.
::testing::AssertionResult ReadsAsItsValue(const std::string& line) {
  // Results starts with two stale Busy entries, so a batch reading that appends to it, or leaves
  // entries of an earlier line behind, shows up below as a wrong size or a wrong error.
  BatchResults results(2, LinkResult::Error(LinkError::Busy));  // stale results of another line
  // The two-argument reading fills results with the batch entries directly, while the one-argument
  // reading keeps the value as text for ReadBatchReplies to read afterwards.
  const auto batch = ReadReplyLine(line, results);
  const auto plain = ReadReplyLine(line);
  // Both readings must agree on whether the line is taken at all; the message says whether the
  // batch reading wrongly refused or wrongly took it.
  if (batch.has_value() != plain.has_value())
    return ::testing::AssertionFailure() << (plain ? "refused" : "taken") << ": " << line;
  // Both refused the line, so there is nothing more to compare.
  if (!plain) return ::testing::AssertionSuccess();
  // The reply fields must match even when the entries are not compared.
  if (batch->id != plain->id || batch->ok != plain->ok || batch->value != plain->value)
    return ::testing::AssertionFailure() << "another reply: " << line;
  // When the batch reading leaves the value unread, results is not checked; only the reply fields
  // above are.
  if (!batch->valueRead) return ::testing::AssertionSuccess();
  // The expected entries come from reading the same value text with the general batch reader.
  const BatchResults want = ReadBatchReplies(plain->value);
  if (results.size() != want.size()) return ::testing::AssertionFailure() << "results " << results.size() << ": " << line;
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Errors and messages are compared directly, values through Same, so a double entry has to
    // match bit for bit.
    if (results[i].error != want[i].error || results[i].message != want[i].message)
      return ::testing::AssertionFailure() << "error of entry " << i << ": " << line;
    if (auto same = Same(results[i].value, want[i].value); !same) return same << " in entry " << i << ": " << line;
  }
  return ::testing::AssertionSuccess();
}

// Wraps inner in depth brackets on each side; Nested(2, "1") gives "[[1]]".
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// Wraps entries as the value array of a reply with id 12; Batch("") gives an empty array.
std::string Batch(const std::string& entries) { return R"({"id":12,"ok":true,"value":[)" + entries + "]}"; }
// Ok("1") gives {"ok":true,"value":1}, a single successful entry.
std::string Ok(const std::string& value) { return R"({"ok":true,"value":)" + value + "}"; }

TEST(LinkReplies, BatchRepliesReadStraightGiveWhatTheirValuesGive) {
  // The numbers lie around the 64-bit integer limits (9223372036854775807 is the largest qint64)
  // and the edges of double precision and range, and include forms JSON does not allow, such as
  // "01", "1.", ".5" and "+1".
  const std::string numbers[] = {
      "0", "-0", "7", "-7", "999999999999999999", "1000000000000000000", "9223372036854775807",
      "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "123456789012345678901234",
      "0.0", "-0.0", "3.0", "2.50", "0.1", "7424001.123456789", "5548000.1234567891", "9007199254740993.5",
      "0.0000000000000000000001", "0.00000000000000000000001", "1e5", "1E+2", "1.5e-7", "-2.5e-300",
      "4.9406564584124654e-324", "1.7976931348623157e308", "1e400", "1e-400", "01", "1.", "-", ".5", "1e", "+1", "1.5.3"};
  std::vector<std::string> lines;
  for (const std::string& number : numbers) {
    // Each number is tried once as a whole entry value and once inside an array next to a zero.
    lines.push_back(Batch(Ok(number)));
    lines.push_back(Batch(Ok("[" + number + "," + number + ",0]")));
  }
  // Covers empty batches, escapes, a lone surrogate and a raw 0xff byte, objects that only partly
  // look like references, error entries, keys in another order or given twice, white space,
  // nesting depths 61 and 62, cut-off lines, trailing text and odd ids.
  const std::string others[] = {
      Batch(""),
      Batch(" "),
      Batch(Ok("null") + "," + Ok("true") + "," + Ok("false") + "," + Ok(R"("AcDbLine")") + "," + Ok(R"("AcDbLine")")),
      Batch(Ok(R"({"ref":"o17"})") + "," + Ok(R"([[1,2,0],[3,4.5,0]])") + "," + Ok("[]") + "," + Ok("[[]]")),
      Batch(Ok(R"("")") + "," + Ok(R"("Zaż\u00f3łć \"x\"\n")") + "," + Ok(R"("\ud800")") + "," + Ok("\"\xff\"")),
      Batch(Ok(R"({"ref":"o1","x":2})") + "," + Ok(R"({"x":2})") + "," + Ok(R"({"ref":5})") + "," + Ok(R"([{"ref":"o2"},{"y":1}])")),
      Batch(R"({"ok":false,"error":{"code":"failed","message":"no such member"}})"),
      Batch(R"({"ok":false,"error":{"code":"skipped","message":"Nie można \u0105"}})"),
      Batch(R"({"ok":false,"error":{"code":"what","message":"x"}},{"ok":false},5,"x",[],{"ok":true},{})"),
      Batch(R"({"value":7,"ok":true},{"ok":true,"value":7,"ok":false},{ "ok" : true , "value" : [ 1 , 2 ] })"),
      Batch(R"({"ok":true,"value":1} , {"ok":true,"value":2})" "\n"),
      Batch(Ok(Nested(7, "1")) + "," + Ok(Nested(8, "1")) + "," + Ok(Nested(9, "[1.5]"))),
      Batch(Ok(Nested(61, "1"))),
      Batch(Ok(Nested(62, "1"))),
      Batch(Ok("1") + "," + Ok(Nested(62, "1"))),
      Batch(Ok("[1,2")),
      Batch(Ok("1") + ","),
      Batch(Ok("1")) + " \r\n",
      Batch(Ok("1")) + " x",
      R"({"id":012,"ok":true,"value":[]})",
      R"({"id":-3,"ok":true,"value":[{"ok":true,"value":1}]})",
      R"({"id":3.0,"ok":true,"value":[{"ok":true,"value":1}]})",
      R"({"id":1234567890123456789,"ok":true,"value":[]})",
      R"({"id":200000000000000000000000,"ok":true,"value":[]})",
      R"({"id":3,"ok":true,"value": [{"ok":true,"value":1}]})",
      R"({"id":3,"ok":true,"value":[{"ok":true,"value":1}] })",
      R"({"id":3,"ok":true,"value":[{"ok":true,"value":1}],"id":4})",
      R"({"id":3,"ok":true,"value":{"ok":true,"value":1}})",
      R"({"id":3,"ok":false,"error":{"code":"busy","message":"x"}})",
  };
  // Every line is checked with EXPECT, so one failing line does not hide the ones after it.
  lines.insert(lines.end(), std::begin(others), std::end(others));
  for (const std::string& line : lines) EXPECT_TRUE(ReadsAsItsValue(line));
}

// Replies made at random from the link's values, the forms of their entries
// and their numbers, now and then with white space, escapes or a byte
// changed: taken or refused, always as the general reading takes them.
TEST(LinkReplies, RandomBatchRepliesReadStraightGiveWhatTheirValuesGive) {
  // A fixed seed builds the same 20000 lines on every run, so a failure repeats.
  std::mt19937_64 random(20261216);
  // below(n) gives a number from 0 to n - 1.
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto digits = [&](int most) {
    std::string text;
    // digits(most) gives 1 to most digits, and leading zeros can occur.
    for (int i = below(most) + 1; i > 0; --i) text += static_cast<char>('0' + below(10));
    return text;
  };
  const auto number = [&] {
    std::string text = below(3) == 0 ? "-" : "";
    // The integer part is either "0" or a nonzero digit followed by up to 18 more digits, so up to
    // 19 digits, enough to pass 9223372036854775807.
    text += below(4) == 0 ? "0" : std::to_string(below(9) + 1) + (below(2) ? digits(18) : "");
    // A fraction of up to 20 digits goes beyond what a double holds.
    if (below(2)) text += "." + digits(20);
    // An exponent of up to three digits can reach e+999 or e-999, past the range of a double.
    if (below(5) == 0) text += std::string(below(2) ? "e" : "E") + (below(2) ? "-" : "+") + digits(3);
    return text;
  };
  std::function<std::string(int)> value = [&](int depth) -> std::string {
    // Past depth 3 only choices 0 to 7 are drawn, so no more arrays are made and the recursion
    // ends.
    switch (below(depth > 3 ? 8 : 10)) {
      case 0: return "null";
      case 1: return below(2) ? "true" : "false";
      case 2: return R"("AcDb)" + std::to_string(below(4)) + "\"";
      case 3: return below(4) ? R"({"ref":"o)" + digits(5) + "\"}" : R"({"ref":"a\u0062"})";
      case 4: return below(3) ? R"("\n\u00e9")" : R"({"x":1})";
      case 5: case 6: case 7: return number();
      default: {
        std::string list = "[";
        // An array holds 0 to 4 items, with commas only between them.
        for (int i = below(5); i > 0; --i) list += value(depth + 1) + (i > 1 ? "," : "");
        return list + "]";
      }
    }
  };
  const auto entry = [&]() -> std::string {
    // Cases 0 to 2 come up one time in twelve each; the plain Ok form takes the other nine.
    switch (below(12)) {
      case 0: return R"({"ok":false,"error":{"code":"failed","message":"m)" + digits(3) + "\"}}";
      // Here value comes before ok, to vary the order of the keys.
      case 1: return R"({"value":)" + value(0) + R"(,"ok":true})";
      case 2: return "{ \"ok\":true, \"value\": " + value(0) + " }";
      default: return Ok(value(0));
    }
  };
  for (int n = 0; n < 20000; ++n) {
    std::string entries;
    // 0 to 5 entries, joined by commas.
    for (int i = below(6); i > 0; --i) entries += entry() + (i > 1 ? "," : "");
    std::string line = R"({"id":)" + std::to_string(below(1000)) + R"(,"ok":true,"value":[)" + entries + "]}";
    // One line in ten has one byte replaced by one of the nine characters in the string, which can
    // break the number, the nesting or the quoting.
    if (below(10) == 0) line[static_cast<std::size_t>(below(static_cast<int>(line.size())))] = "0.,]}\" e-"[below(9)];
    // ASSERT stops at the first line that differs, so a single failing line is reported rather
    // than thousands.
    ASSERT_TRUE(ReadsAsItsValue(line));
  }
}

}  // namespace
}  // namespace velmora::cadlink
