/*
 * Tests LineReader, which splits a byte stream into lines and keeps each line's own ending, and
 * the text-file transformation built on it. TrickleSource feeds the reader a few bytes per read,
 * so line ends fall across read boundaries. TransformText runs a string through
 * TransformTextStream into a StringSink. With ShiftTransform, only coordinate pairs change: X by
 * +100 and Y by -200. Other tests cover files on disk, progress reports and cancellation, file
 * errors, the search for the first pair, and the extension filter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeTransforms.h"
#include "files/LineReader.h"
#include "files/TextFile.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::ShiftTransform;

// Hands out at most `step` bytes per read, so lines straddle every boundary.
class TrickleSource : public ByteSource {
 public:
  TrickleSource(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
  long Read(char* buffer, std::size_t size) override {
    // Each read gets at most min(size, step, bytes left), served by a MemorySource over just that
    // slice. The position then moves by what was delivered.
    MemorySource part(bytes_.substr(position_, std::min({size, step_, bytes_.size() - position_})));
    const long got = part.Read(buffer, size);
    position_ += static_cast<std::size_t>(got);
    return got;
  }
  std::string Error() const override { return {}; }

 private:
  std::string_view bytes_;
  std::size_t step_;
  std::size_t position_ = 0;
};

std::vector<std::string> ReadAllLines(ByteSource& source, std::uint64_t* bytesRead = nullptr) {
  LineReader reader(source);
  std::vector<std::string> lines;
  TextLine line;
  while (reader.Next(line) == ReadStatus::Line) lines.push_back(std::string(line.text) + "|" + std::string(line.ending));
  if (bytesRead) *bytesRead = reader.BytesRead();
  return lines;
}

TEST(LineReader, KeepsEachLineEndAndEveryByte) {
  // Three chunks plus 17 bytes, so this line spans several reads of the reader's own buffer.
  const std::string longLine(3 * LineReader::kChunkSize + 17, 'x');
  // A lone CR ends a line (old Mac files); CR LF is one line end, also when
  // the two bytes arrive in different reads.
  const std::string bytes = "a\r\nb\n\r\n\nc\rd\n\r\r\n" + longLine + "\r\nlast\r";
  // "b\n\r\n" gives "b|\n" followed by an empty CR LF line. "d\n\r\r\n" gives "d|\n", "|\r" and
  // "|\r\n". A lone CR at the very end still closes "last".
  const std::vector<std::string> expected = {"a|\r\n", "b|\n", "|\r\n", "|\n", "c|\r", "d|\n", "|\r", "|\r\n",
                                             longLine + "|\r\n", "last|\r"};
  // Step 1 splits every CR LF pair across two reads. 1 << 30 delivers everything in one read.
  for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, LineReader::kChunkSize, std::size_t{1} << 30}) {
    TrickleSource source(bytes, step);
    std::uint64_t bytesRead = 0;
    EXPECT_EQ(ReadAllLines(source, &bytesRead), expected) << "step " << step;
    EXPECT_EQ(bytesRead, bytes.size()) << "step " << step;
  }
  MemorySource empty("");
  EXPECT_TRUE(ReadAllLines(empty).empty());
}

std::string TransformText(const std::string& bytes, PointTransform& transform, FileTransformResult* out = nullptr) {
  MemorySource source(bytes);
  LineReader reader(source);
  StringSink sink;
  const FileTransformResult result = TransformTextStream(reader, sink, transform);
  EXPECT_TRUE(result.ok) << result.error;
  if (out) *out = result;
  return sink.text;
}

TEST(TextFile, ChangesOnlyTheTransformedNumbers) {
  using namespace std::string_literals;
  ShiftTransform shift;
  // Cases: empty input, a line without coordinates, a last line with no ending, trailing blank
  // lines, NUL and high bytes, and a UTF-8 BOM with non-ASCII letters. Every byte outside the pair
  // must come out unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"no coordinates\r\n", "no coordinates\r\n"},
      {"1 5763474.73 7500124.15\r\n2 5763480.00 7500130.00", "1 5763574.73 7499924.15\r\n2 5763580.00 7499930.00"},
      {"1 5763474.73 7500124.15\n\n\n", "1 5763574.73 7499924.15\n\n\n"},
      {"1\t5763474.73\t7500124.15\r\n\x00\xff\xfe binary\x1a\n"s, "1\t5763574.73\t7499924.15\r\n\x00\xff\xfe binary\x1a\n"s},
      {"\xef\xbb\xbf" "1 5763474.73 7500124.15 \xc5\x82\xc4\x85ka\r\n", "\xef\xbb\xbf" "1 5763574.73 7499924.15 \xc5\x82\xc4\x85ka\r\n"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(TransformText(input, shift), expected) << input;
}

TEST(TextFile, OldMacLineEndsAreLineEnds) {
  // More lines than one line may hold pairs: every one of them is transformed.
  std::string input, expected;
  // All 25 pairs would exceed the 20-pairs-per-line limit if CR were not a line end. Counting 25
  // transformed and 0 left proves each CR closed a line.
  for (int i = 0; i < 25; ++i) {
    input += std::to_string(i) + " 5763474.73 7500124.15\r";
    expected += std::to_string(i) + " 5763574.73 7499924.15\r";
  }
  ShiftTransform shift;
  FileTransformResult result;
  EXPECT_EQ(TransformText(input, shift, &result), expected);
  EXPECT_EQ(result.pointsTransformed, 25u);
  EXPECT_EQ(result.pointsLeft, 0u);
}

std::string SurveyLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i) + " 5763474.73 7500124.15 101.50 KOD\r\n";
  return text;
}

TEST(TextFile, ReportsProgressAndStopsWhenCancelled) {
  // Steps counts the whole 64 KiB blocks in the input. There may be one extra report for the
  // remainder, and the last report covers every byte and all 20000 points.
  const std::string input = SurveyLines(20000);  // about 700 KB
  std::vector<FileRunProgress> reports;
  CancellationToken cancel;
  FileRunControl control;
  control.onProgress = [&](const FileRunProgress& p) { reports.push_back(p); };

  // Run to the end: reports grow in steps of some 64 KiB and the last one is the whole stream.
  {
    MemorySource source(input);
    LineReader reader(source);
    StringSink sink;
    ShiftTransform shift;
    const FileTransformResult result = TransformTextStream(reader, sink, shift, control);
    ASSERT_TRUE(result.ok);
    const std::size_t steps = input.size() / (64 * 1024);
    ASSERT_GE(reports.size(), steps);
    ASSERT_LE(reports.size(), steps + 1);
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_GT(reports[i].bytesDone, reports[i - 1].bytesDone);
      EXPECT_GE(reports[i].pointsSoFar, reports[i - 1].pointsSoFar);
    }
    EXPECT_EQ(reports.back().bytesDone, input.size());
    EXPECT_EQ(reports.back().bytesTotal, input.size());
    EXPECT_EQ(reports.back().pointsSoFar, 20000u);
  }

  // Cancelled from the progress report: the rest of the stream is not written.
  reports.clear();
  control.cancel = &cancel;
  control.onProgress = [&](const FileRunProgress& p) {
    // Cancels once more than 200 KiB has been read. The result must be a plain cancellation, not
    // ok and with an empty error. The sink stays under 300 KiB because writing stopped soon after.
    if (p.bytesDone > 200 * 1024) cancel.Cancel();
  };
  MemorySource source(input);
  LineReader reader(source);
  StringSink sink;
  ShiftTransform shift;
  const FileTransformResult result = TransformTextStream(reader, sink, shift, control);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_TRUE(result.error.empty());
  EXPECT_LT(sink.text.size(), 300u * 1024);
}

TEST(TextFile, LinesOfSeveralMegabytesAreNeverCut) {
  ShiftTransform shift;
  const std::string blanks(5 * 1024 * 1024, ' ');
  const std::string binary(3 * 1024 * 1024, '\x7f');
  // 5 MiB of blanks on each side keeps the pair on one line far longer than any chunk. The binary
  // tail has no line end and must pass through untouched.
  EXPECT_EQ(TransformText("a\r\n" + blanks + "5763474.73 7500124.15" + blanks + "\r\n" + binary, shift),
            "a\r\n" + blanks + "5763574.73 7499924.15" + blanks + "\r\n" + binary);
}

TEST(TextFile, CountsPointsLeftUntransformed) {
  ShiftTransform shift;
  // Points 1 and 3 fail and keep their original text, including the one-decimal "6200000.0". Only
  // point 2 is shifted.
  shift.failWhen = [](double x, double) { return x > 6000000; };
  FileTransformResult result;
  EXPECT_EQ(TransformText("1 6100000.00 7500000.00\n2 5763474.73 7500124.15\n3 6200000.0 7500000.0\n", shift, &result),
            "1 6100000.00 7500000.00\n2 5763574.73 7499924.15\n3 6200000.0 7500000.0\n");
  EXPECT_EQ(result.pointsLeft, 2u);
  EXPECT_EQ(result.pointsTransformed, 1u);
}

TEST(TextFile, FilesRoundTripThroughTheDiskByteForByte) {
  const auto folder = test::MakeScratchFolder("textfile");
  // Comma decimals are written back with commas ("5763480,00" becomes "5763580,00"), and the
  // header line is kept.
  const std::string bytes = "Nr X Y H\r\n12 5763474.73 7500124.15 101.50 KOD\r\n13 5763480,00 7500130,00\r\n";
  const auto source = test::WriteFile(folder / "in.txt", bytes);
  ShiftTransform shift;
  const FileTransformResult result = TransformTextFile(source, folder / "out.txt", shift);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::ReadFile(folder / "out.txt"),
            "Nr X Y H\r\n12 5763574.73 7499924.15 101.50 KOD\r\n13 5763580,00 7499930,00\r\n");
  EXPECT_EQ(result.pointsTransformed, 2u);
}

TEST(TextFile, ReportsFilesThatCannotBeReadOrWritten) {
  const auto folder = test::MakeScratchFolder("textfile-errors");
  ShiftTransform shift;
  FileTransformResult missing = TransformTextFile(folder / "missing.txt", folder / "out.txt", shift);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("missing.txt"), std::string::npos) << missing.error;
  // When the source cannot be opened, no output file is created.
  EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));

  // A full device: the error names the destination; the source is untouched.
  std::string big;
  for (int i = 0; i < 100000; ++i) big += "12 5763474.73 7500124.15 101.50 KOD\r\n";
  const auto source = test::WriteFile(folder / "in.txt", big);
  // Writes to /dev/full fail, so the error has to name the destination.
  FileTransformResult full = TransformTextFile(source, "/dev/full", shift);
  EXPECT_FALSE(full.ok);
  EXPECT_NE(full.error.find("/dev/full"), std::string::npos) << full.error;
  EXPECT_EQ(test::ReadFile(source), big);

  // The destination is the source spelled through "." The call is refused, and the source keeps
  // its bytes.
  FileTransformResult sameFile = TransformTextFile(source, folder / "." / "in.txt", shift);
  EXPECT_FALSE(sameFile.ok);
  EXPECT_EQ(test::ReadFile(source), big);

  FileTransformResult folderAsSource = TransformTextFile(folder, folder / "out2.txt", shift);
  EXPECT_FALSE(folderAsSource.ok);
}

TEST(TextFile, FindsTheFirstPairAsRead) {
  const auto folder = test::MakeScratchFolder("textfile-find");
  // "header 1.5" holds a single number. The next line lists 7500124,15 before 5763474,73, with
  // comma decimals and a semicolon, yet x comes back as 5763474.73.
  const auto file = test::WriteFile(folder / "a.txt", "header 1.5\n7 7500124,15;5763474,73\n8 5763480.00 7500130.00\n");
  const auto pair = FindFirstPairInTextFile(file, test::kZone7Window);
  ASSERT_TRUE(pair.has_value());
  EXPECT_DOUBLE_EQ(pair->x, 5763474.73);
  EXPECT_DOUBLE_EQ(pair->y, 7500124.15);
  EXPECT_FALSE(FindFirstPairInTextFile(test::WriteFile(folder / "b.txt", "1 2 3\n4.5\n"), test::kZone7Window));
  EXPECT_FALSE(FindFirstPairInTextFile(folder / "missing.txt", test::kZone7Window));
}

TEST(TextFile, RefusesDrawingFilesAndNamesWithoutExtension) {
  // Upper or lower case does not matter. "f.tar.gz" is accepted, while drawing formats, names
  // without an extension, a trailing dot and a leading-dot name are refused.
  for (const char* accepted : {"a.txt", "b.CSV", "/x/c.dxf", "d.Dxf", "e.xyz", "f.tar.gz"}) {
    EXPECT_TRUE(IsTextOrDxfFile(accepted)) << accepted;
  }
  for (const char* refused : {"a.DWG", "b.dgn", "c.Rdl", "d.dxb", "e.shx", "/x/noextension", "g.", ".hidden"}) {
    EXPECT_FALSE(IsTextOrDxfFile(refused)) << refused;
  }
  EXPECT_TRUE(IsDxfFile("plan.dxf"));
  EXPECT_TRUE(IsDxfFile("PLAN.DXF"));
  // A name that only contains ".dxf" before another extension is not a DXF file.
  EXPECT_FALSE(IsDxfFile("plan.dxf.txt"));
}

}  // namespace
}  // namespace velmora
