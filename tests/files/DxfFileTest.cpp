/*
 * Tests the DXF transformer by pushing text through MemorySource, LineReader, TransformDxfStream
 * and StringSink and comparing the written text with the expected text. It also checks the result
 * counters, progress reports, cancellation, refusal of binary input, group code parsing, the
 * first-point search and writing to disk. Inputs are built from alternating group code and value
 * lines, and each case takes a fresh transform so that call counts and failure rules never carry
 * over between cases.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>
#include <string>

#include "FakeTransforms.h"
#include "files/DxfFile.h"
#include "support/TestFolders.h"

namespace velmora {
namespace {

using test::ShiftTransform;

// The quarter turn everywhere, with no source window: its small test
// coordinates are all inside.
class QuarterTurnTransform : public test::QuarterTurnTransform {
 public:
  ExtentWindow Window() const override { return {}; }
};

// Joins DXF lines, each followed by `ending`.
std::string Lines(std::initializer_list<const char*> lines, const char* ending = "\r\n") {
  // Every line gets `ending`, the last one too, so built text always ends with a line end; inputs
  // without a final line end are written as raw strings instead.
  std::string text;
  for (const char* line : lines) text += std::string(line) + ending;
  return text;
}

std::string Entities(const std::string& body) {
  // Only coordinates inside an ENTITIES section are transformed, so most inputs are wrapped here;
  // the trailing ENDSEC and EOF pairs must come through unchanged.
  return Lines({"0", "SECTION", "2", "ENTITIES"}) + body + Lines({"0", "ENDSEC", "0", "EOF"});
}

// Runs the whole in-memory pipeline and returns what the sink received. A failed run is reported
// by EXPECT_TRUE, but the partial text is still returned so the comparison can show it; `out`,
// when given, receives the counters.
std::string TransformDxf(const std::string& bytes, PointTransform& transform, FileTransformResult* out = nullptr) {
  MemorySource source(bytes);
  LineReader reader(source);
  StringSink sink;
  const FileTransformResult result = TransformDxfStream(reader, sink, transform);
  EXPECT_TRUE(result.ok) << result.error;
  if (out) *out = result;
  return sink.text;
}

// `name` is printed with any failing comparison, because the cases run in one loop and would
// otherwise be hard to tell apart.
struct DxfCase {
  const char* name;
  std::string input;
  std::string expected;
};

// X' = X + 100, Y' = Y - 200: DXF x (easting) moves by -200, y (northing) by +100.
TEST(DxfFile, TransformsPointsOnlyInsideEntities) {
  // Transformed coordinates are written with six decimals and untouched values as read. Worked
  // example: DXF x 7500000.123 - 200 = 7499800.123000 and DXF y 5763474.5 + 100 = 5763574.500000,
  // while the heights 12.5 and 0.0 are copied unchanged. In the mirrored polyline the extrusion
  // 0,0,-1 makes world x = -(frame x), so 7500000 becomes 7499800 and is written back as
  // -7499800.000000. In the extended data the 1010 pair stays and the 1011 pair moves.
  const std::vector<DxfCase> cases = {
      {"LINE: both ends, heights kept",
       Entities(Lines({"0", "LINE", "8", "0", "10", "7500000.123", "20", "5763474.5", "30", "12.5",
                       "11", "7500100", "21", "5763474.5", "31", "0.0"})),
       Entities(Lines({"0", "LINE", "8", "0", "10", "7499800.123000", "20", "5763574.500000", "30", "12.5",
                       "11", "7499900.000000", "21", "5763574.500000", "31", "0.0"}))},
      {"LWPOLYLINE: every vertex absolute",
       Entities(Lines({"0", "LWPOLYLINE", "90", "3", "10", "7500000", "20", "5763000", "10", "7500010", "20",
                       "5763010", "10", "7500020", "20", "5763020"})),
       Entities(Lines({"0", "LWPOLYLINE", "90", "3", "10", "7499800.000000", "20", "5763100.000000", "10",
                       "7499810.000000", "20", "5763110.000000", "10", "7499820.000000", "20", "5763120.000000"}))},
      {"a point 0,0 is written as 0",
       Entities(Lines({"0", "POINT", "10", "0.0", "20", "0.000", "30", "0.0"})),
       Entities(Lines({"0", "POINT", "10", "0", "20", "0", "30", "0.0"}))},
      {"ATTRIB alignment point is a point",
       Entities(Lines({"0", "ATTRIB", "10", "7500000", "20", "5763000", "11", "7500005", "21", "5763005"})),
       Entities(Lines({"0", "ATTRIB", "10", "7499800.000000", "20", "5763100.000000", "11", "7499805.000000", "21",
                       "5763105.000000"}))},
      {"code lines with blanks are kept as read",
       Entities(Lines({"  0", "LINE", " 10", "7500000", " 20", "5763000", " 11", "7500001", " 21", "5763001"})),
       Entities(Lines({"  0", "LINE", " 10", "7499800.000000", " 20", "5763100.000000", " 11", "7499801.000000", " 21",
                       "5763101.000000"}))},
      {"a section plane entity is no section",
       Entities(Lines({"0", "SECTION", "2", "Plan", "0", "POINT", "10", "7500000", "20", "5763000"})),
       Entities(Lines({"0", "SECTION", "2", "Plan", "0", "POINT", "10", "7499800.000000", "20", "5763100.000000"}))},
      {"vertices of a mirrored 2D polyline are in its frame",
       Entities(Lines({"0", "POLYLINE", "66", "1", "10", "0", "20", "0", "30", "0", "70", "0", "210", "0", "220", "0",
                       "230", "-1", "0", "VERTEX", "10", "-7500000", "20", "5763000", "0", "SEQEND"})),
       Entities(Lines({"0", "POLYLINE", "66", "1", "10", "0", "20", "0", "30", "0", "70", "0", "210", "0", "220", "0",
                       "230", "-1", "0", "VERTEX", "10", "-7499800.000000", "20", "5763100.000000", "0", "SEQEND"}))},
      {"extended data: a world position moves, a plain point stays",
       Entities(Lines({"0", "LINE", "10", "7500000", "20", "5763000", "11", "7500001", "21", "5763001", "1001",
                       "GEODEZJA", "1010", "7500000", "1020", "5763000", "1011", "7500002", "1021", "5763002"})),
       Entities(Lines({"0", "LINE", "10", "7499800.000000", "20", "5763100.000000", "11", "7499801.000000", "21",
                       "5763101.000000", "1001", "GEODEZJA", "1010", "7500000", "1020", "5763000", "1011",
                       "7499802.000000", "1021", "5763102.000000"}))},
      {"ARC_DIMENSION: definition and leader points move, its angles stay",
       Entities(Lines({"0", "ARC_DIMENSION", "10", "7500000", "20", "5763000", "13", "7500001", "23", "5763001",
                       "14", "7500002", "24", "5763002", "15", "7500003", "25", "5763003", "40", "0.5", "41", "1.5",
                       "16", "7500004", "26", "5763004", "17", "7500005", "27", "5763005"})),
       Entities(Lines({"0", "ARC_DIMENSION", "10", "7499800.000000", "20", "5763100.000000", "13", "7499801.000000",
                       "23", "5763101.000000", "14", "7499802.000000", "24", "5763102.000000", "15", "7499803.000000",
                       "25", "5763103.000000", "40", "0.5", "41", "1.5", "16", "7499804.000000", "26",
                       "5763104.000000", "17", "7499805.000000", "27", "5763105.000000"}))},
      {"LARGE_RADIAL_DIMENSION: chord, centre and jog points move, the jog angle stays",
       Entities(Lines({"0", "LARGE_RADIAL_DIMENSION", "10", "7500000", "20", "5763000", "13", "7500001", "23",
                       "5763001", "14", "7500002", "24", "5763002", "15", "7500003", "25", "5763003", "40", "0.7"})),
       Entities(Lines({"0", "LARGE_RADIAL_DIMENSION", "10", "7499800.000000", "20", "5763100.000000", "13",
                       "7499801.000000", "23", "5763101.000000", "14", "7499802.000000", "24", "5763102.000000", "15",
                       "7499803.000000", "25", "5763103.000000", "40", "0.7"}))},
      {"HEADER and BLOCKS untouched",
       Lines({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "7500000", "20", "5763000", "0", "ENDSEC",
              "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "10", "7500000", "20", "5763000", "0", "LINE", "10",
              "7500000", "20", "5763000", "0", "ENDSEC"}),
       Lines({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "7500000", "20", "5763000", "0", "ENDSEC",
              "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "10", "7500000", "20", "5763000", "0", "LINE", "10",
              "7500000", "20", "5763000", "0", "ENDSEC"})},
      {"LF line ends and a last line without one",
       "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n7500000\n20\n5763000\n0\nENDSEC\n0\nEOF",
       "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n7499800.000000\n20\n5763100.000000\n0\nENDSEC\n0\nEOF"},
      {"empty file", "", ""},
  };
  // A new ShiftTransform per case keeps its call count and state separate for each case.
  for (const DxfCase& c : cases) {
    ShiftTransform shift;
    EXPECT_EQ(TransformDxf(c.input, shift), c.expected) << c.name;
  }
}

// X' = -2Y, Y' = 2X: local rotation 90°, local scale 2.
TEST(DxfFile, RotatesAnglesAndScalesRadiiByTheLocalTransformation) {
  // DXF x is the Y axis and DXF y the X axis, so DXF (100, 200) means Y=100, X=200, which gives
  // X'=-200 and Y'=400, written as DXF (400, -200). A 90° turn in X,Y is -90° in the DXF plane:
  // TEXT 45 becomes -45 and INSERT 30 becomes -60, while a TEXT rotation of 0 is kept. Angles get
  // eight decimals; radii double, so 5 becomes 10.
  const std::vector<DxfCase> cases = {
      {"TEXT rotation 0 stays 0", Entities(Lines({"0", "TEXT", "10", "100", "20", "200", "50", "0.0"})),
       Entities(Lines({"0", "TEXT", "10", "400.000000", "20", "-200.000000", "50", "0.0"}))},
      {"TEXT rotation 45", Entities(Lines({"0", "TEXT", "10", "100", "20", "200", "50", "45"})),
       Entities(Lines({"0", "TEXT", "10", "400.000000", "20", "-200.000000", "50", "-45.00000000"}))},
      {"CIRCLE radius scaled", Entities(Lines({"0", "CIRCLE", "10", "100", "20", "200", "40", "5"})),
       Entities(Lines({"0", "CIRCLE", "10", "400.000000", "20", "-200.000000", "40", "10.000000"}))},
      {"INSERT scale factors copied, rotation turned",
       Entities(Lines({"0", "INSERT", "10", "100", "20", "200", "41", "1.5", "42", "1.5", "43", "1", "50", "30"})),
       Entities(Lines({"0", "INSERT", "10", "400.000000", "20", "-200.000000", "41", "1.5", "42", "1.5", "43", "1",
                       "50", "-60.00000000"}))},
      // Both ends of an arc turn together, a zero one too: keeping it would change the sweep.
      {"ARC: radius and both angles",
       Entities(Lines({"0", "ARC", "10", "100", "20", "200", "40", "2.5", "50", "0", "51", "90"})),
       Entities(Lines({"0", "ARC", "10", "400.000000", "20", "-200.000000", "40", "5.000000", "50", "-90.00000000",
                       "51", "0.00000000"}))},
      {"ARC ending at 0",
       Entities(Lines({"0", "ARC", "10", "100", "20", "200", "40", "2.5", "50", "270", "51", "0"})),
       Entities(Lines({"0", "ARC", "10", "400.000000", "20", "-200.000000", "40", "5.000000", "50", "180.00000000",
                       "51", "-90.00000000"}))},
      // MTEXT keeps its rotation in degrees, as CAD programs write and read it.
      {"MTEXT rotation in degrees",
       Entities(Lines({"0", "MTEXT", "10", "100", "20", "200", "50", "0.5"})),
       Entities(Lines({"0", "MTEXT", "10", "400.000000", "20", "-200.000000", "50", "-89.50000000"}))},
      {"end angle of a non-ARC copied", Entities(Lines({"0", "ELLIPSE", "10", "100", "20", "200", "51", "90"})),
       Entities(Lines({"0", "ELLIPSE", "10", "400.000000", "20", "-200.000000", "51", "90"}))},
      {"relative vector turned and scaled about the base",
       Entities(Lines({"0", "ELLIPSE", "10", "100", "20", "200", "11", "1000", "21", "0"})),
       Entities(Lines({"0", "ELLIPSE", "10", "400.000000", "20", "-200.000000", "11", "0.000000", "21",
                       "-2000.000000"}))},
  };
  // A new transform per case keeps each case independent of the ones before it.
  for (const DxfCase& c : cases) {
    QuarterTurnTransform turn;
    EXPECT_EQ(TransformDxf(c.input, turn), c.expected) << c.name;
  }
}

// A code whose value is missing leaves an incomplete point, which must be copied byte for byte
// rather than dropped or half transformed.
TEST(DxfFile, CopiesAFileCutInTheMiddleOfAPair) {
  ShiftTransform shift;
  for (const std::string& cut : {Lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "7500000", "20"}),
                                Lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "7500000"}),
                                Lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10"})}) {
    // The transform may run on these inputs, but the expected output is always the input itself.
    EXPECT_EQ(TransformDxf(cut, shift), cut) << cut;
  }
  // A y value cut off without a line end is still a complete point.
  EXPECT_EQ(TransformDxf(Lines({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "7500000", "20"}) + "5763000", shift),
            Lines({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "7499800.000000", "20"}) + "5763100.000000");
}

// The failure rule sees the transform's X, which is the DXF y value: the ELLIPSE centre has
// 6100000 > 6000000 and fails, while the POINT's 5763000 passes.
TEST(DxfFile, PointsThatCannotBeTransformedStayAsRead) {
  ShiftTransform shift;
  shift.failWhen = [](double x, double) { return x > 6000000; };
  const std::string input = Entities(Lines({"0", "ELLIPSE", "10", "7500000", "20", "6100000", "11", "1", "21", "1",
                                            "0", "POINT", "10", "7500000", "20", "5763000"}));
  FileTransformResult result;
  // The ELLIPSE's 11/21 vector is relative to its centre, so when the centre fails the vector is
  // also left as read, 1,1.
  EXPECT_EQ(TransformDxf(input, shift, &result),
            Entities(Lines({"0", "ELLIPSE", "10", "7500000", "20", "6100000", "11", "1", "21", "1", "0",
                            "POINT", "10", "7499800.000000", "20", "5763100.000000"})));
  // Both the centre and its vector count as left points, while the single POINT is the only one
  // transformed.
  EXPECT_EQ(result.pointsLeft, 2u);  // the centre and the vector about it
  EXPECT_EQ(result.pointsTransformed, 1u);
}

// A point outside the source window is no coordinate of the source system
// (here a block-like 0..100 drawing): it stays as read and is counted.
TEST(DxfFile, PointsOutsideTheSourceWindowStayAndAreCounted) {
  ShiftTransform shift;
  const std::string input = Entities(Lines({"0", "LINE", "10", "12.5", "20", "40", "11", "7500000", "21", "5763000",
                                            "0", "CIRCLE", "10", "50", "20", "60", "40", "2.5"}));
  FileTransformResult result;
  EXPECT_EQ(TransformDxf(input, shift, &result),
            Entities(Lines({"0", "LINE", "10", "12.5", "20", "40", "11", "7499800.000000", "21", "5763100.000000",
                            "0", "CIRCLE", "10", "50", "20", "60", "40", "2.5"})));
  EXPECT_EQ(result.pointsTransformed, 1u);
  EXPECT_EQ(result.pointsLeft, 2u);
  // Both points outside the window also count in pointsLeft, so the counters overlap and do not
  // add up to the total.
  EXPECT_EQ(result.pointsOutsideArea, 2u);
}

// The binary marker contains an embedded NUL, so the explicit lengths 22 and 21 are needed;
// constructing from a plain C string would stop at the first NUL.
TEST(DxfFile, RefusesABinaryDxf) {
  ShiftTransform shift;
  std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
  binary += std::string("\0\x08SECTION\0\x02HEADER\0", 21);
  MemorySource source(binary);
  LineReader reader(source);
  StringSink sink;
  const FileTransformResult result = TransformDxfStream(reader, sink, shift);
  EXPECT_FALSE(result.ok);
  // The error text is written in Polish, and the test looks for that fragment within it.
  EXPECT_NE(result.error.find("binarny plik DXF"), std::string::npos) << result.error;
  // The sink stays empty and the transform is never called, so the format is checked before any
  // output is written or any point is read.
  EXPECT_EQ(sink.text, "");
  EXPECT_EQ(shift.calls, 0);
}

TEST(DxfFile, ReportsProgressAndStopsWhenCancelled) {
  std::string body;
  // 40000 points make the input large enough for at least two progress reports.
  for (int i = 0; i < 40000; ++i) body += Lines({"0", "POINT", "10", "7500000.000", "20", "5763000.000"});
  const std::string input = Entities(body);
  std::vector<FileRunProgress> seen;
  FileRunControl control;
  control.onProgress = [&](const FileRunProgress& p) { seen.push_back(p); };
  ShiftTransform shift;
  MemorySource source(input);
  LineReader reader(source);
  StringSink sink;
  const FileTransformResult result = TransformDxfStream(reader, sink, shift, control);
  ASSERT_TRUE(result.ok);
  ASSERT_GE(seen.size(), 2u);
  // bytesDone must grow strictly with each report, while pointsSoFar may stay the same between two
  // reports.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GT(seen[i].bytesDone, seen[i - 1].bytesDone);
    EXPECT_GE(seen[i].pointsSoFar, seen[i - 1].pointsSoFar);
  }
  // The last report covers the whole input and all 40000 points, so a final report follows the end
  // of the stream.
  EXPECT_EQ(seen.back().bytesDone, input.size());
  EXPECT_EQ(seen.back().pointsSoFar, 40000u);

  CancellationToken cancel;
  FileRunControl stopping;
  stopping.cancel = &cancel;
  // Cancelling on the first progress report stops the run early. The result is marked cancelled
  // and not ok, and the sink keeps only the part written before the stop.
  stopping.onProgress = [&](const FileRunProgress&) { cancel.Cancel(); };
  MemorySource again(input);
  LineReader reader2(again);
  StringSink sink2;
  const FileTransformResult stopped = TransformDxfStream(reader2, sink2, shift, stopping);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(stopped.ok);
  EXPECT_LT(sink2.text.size(), input.size());
}

// Dimension drawings and old hatches are anonymous blocks in world
// coordinates; every other block is drawn in its own coordinates.
TEST(DxfFile, TransformsOnlyTheBlocksDrawnInWorldCoordinates) {
  ShiftTransform shift;
  // Each block sits at base 0,0, and that base is never moved. Only the LINE inside it changes,
  // and the trailing 8/0 pair after ENDBLK is copied as read.
  auto block = [](const char* name) {
    return Lines({"0", "BLOCK", "2", name, "10", "0.0", "20", "0.0", "0", "LINE", "10", "7500000", "20", "5763000",
                  "11", "7500001", "21", "5763001", "0", "ENDBLK", "8", "0"});
  };
  auto moved = [](const char* name) {
    return Lines({"0", "BLOCK", "2", name, "10", "0.0", "20", "0.0", "0", "LINE", "10", "7499800.000000", "20",
                  "5763100.000000", "11", "7499801.000000", "21", "5763101.000000", "0", "ENDBLK", "8", "0"});
  };
  const std::string head = Lines({"0", "SECTION", "2", "BLOCKS"});
  const std::string tail = Lines({"0", "ENDSEC", "0", "EOF"});
  // Only the blocks named *D12 and *X3 move. *U4, ZNAK and D1 stay unchanged, even though D1 also
  // starts with D.
  EXPECT_EQ(TransformDxf(head + block("*D12") + block("*X3") + block("*U4") + block("ZNAK") + block("D1") + tail, shift),
            head + moved("*D12") + moved("*X3") + block("*U4") + block("ZNAK") + block("D1") + tail);
}

TEST(DxfFile, ReadsGroupCodes) {
  // Leading spaces are skipped and a space inside a code is ignored, so "1 0" reads as 10. A tab,
  // a trailing letter, an empty string or a number too large all give -1, the same value that "-1"
  // itself gives.
  EXPECT_EQ(DxfGroupCode("  10"), 10);
  EXPECT_EQ(DxfGroupCode("1 0"), 10);
  EXPECT_EQ(DxfGroupCode("-1"), -1);
  EXPECT_EQ(DxfGroupCode("999"), 999);
  EXPECT_EQ(DxfGroupCode("10a"), -1);
  EXPECT_EQ(DxfGroupCode(""), -1);
  EXPECT_EQ(DxfGroupCode("\t10"), -1);
  EXPECT_EQ(DxfGroupCode("99999999999999999999"), -1);
}

TEST(DxfFile, FindsTheFirstPointAsRead) {
  // The HEADER point 1,2 and the LINE in block *D1 are both passed over. So is the POINT at 0,0,
  // which leaves the LINE start as the first point found.
  const auto folder = test::MakeScratchFolder("dxf-find");
  const auto file = test::WriteFile(
      folder / "a.dxf",
      Lines({"0", "SECTION", "2", "HEADER", "10", "1", "20", "2", "0", "ENDSEC"}) +
          Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "*D1", "0", "LINE", "10", "7400000", "20",
                 "5700000", "0", "ENDBLK", "0", "ENDSEC"}) +
          Entities(Lines({"0", "POINT", "10", "0", "20", "0", "0", "LINE", "10", "7500000.5", "20", "5763000.25"})));
  const auto point = FindFirstPointInDxfFile(file);
  ASSERT_TRUE(point.has_value());
  // The returned x is the DXF y value and the returned y is the DXF x value, matching the swapped
  // axes used by the transforms.
  EXPECT_DOUBLE_EQ(point->x, 5763000.25);
  EXPECT_DOUBLE_EQ(point->y, 7500000.5);
  // A file without any point and a file that does not exist both give an empty optional instead of
  // an error.
  EXPECT_FALSE(FindFirstPointInDxfFile(test::WriteFile(folder / "b.dxf", Entities(Lines({"0", "TEXT", "50", "0"})))));
  EXPECT_FALSE(FindFirstPointInDxfFile(folder / "missing.dxf"));
  // Paper space is skipped; a mirrored circle's centre is given in world coordinates.
  const auto mirrored = FindFirstPointInDxfFile(test::WriteFile(
      folder / "c.dxf", Entities(Lines({"0", "LINE", "67", "1", "10", "10", "20", "20", "0", "CIRCLE", "10",
                                        "-7500000", "20", "5763000", "40", "1", "210", "0", "220", "0", "230", "-1"}))));
  ASSERT_TRUE(mirrored.has_value());
  // The circle's frame has extrusion 0,0,-1, so its frame x of -7500000 becomes world 7500000
  // before the axes are swapped.
  EXPECT_DOUBLE_EQ(mirrored->x, 5763000);
  EXPECT_DOUBLE_EQ(mirrored->y, 7500000);
}

TEST(DxfFile, WritesAFileOnDisk) {
  const auto folder = test::MakeScratchFolder("dxf-file");
  const auto source = test::WriteFile(folder / "a.dxf", Entities(Lines({"0", "POINT", "10", "7500000", "20", "5763000"})));
  ShiftTransform shift;
  // Unlike the stream tests, this reads a.dxf and writes b.dxf on disk.
  const FileTransformResult result = TransformDxfFile(source, folder / "b.dxf", shift);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::ReadFile(folder / "b.dxf"),
            Entities(Lines({"0", "POINT", "10", "7499800.000000", "20", "5763100.000000"})));
  // Writing to /dev/full fails on Linux, so a failed write must make the result not ok.
  EXPECT_FALSE(TransformDxfFile(source, "/dev/full", shift).ok);
}

}  // namespace
}  // namespace velmora
