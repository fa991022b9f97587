// MicroStation BASIC in the simulator: the language subset as a table of
// statements -> the file they print, and the link's own macros run through the
// "MACRO" key-in as the CAD program runs them.
#include <gtest/gtest.h>

#include "BasicMacro.h"
#include "CadSession.h"
#include "MbeObjects.h"
#include "common/ExchangeFolder.h"
#include "common/SpecialFolders.h"
#include "support/TestFolders.h"

namespace cadsim {
namespace {

using velmora::test::MakeScratchFolder;
using velmora::test::ReadFile;
using velmora::test::WriteFile;

// Runs `body` inside Sub main with file #1 open on out.txt: what was printed, or
// "error: " and the message.
std::string Printed(CadSession& session, const std::string& body) {
  const auto folder = MakeScratchFolder("basic");
  const std::string out = (folder / "out.txt").string();
  const std::string error = RunMicroStationMacro(
      session, "Sub main\nOpen \"" + out + "\" For Output As #1\n" + body + "\nClose #1\nEnd Sub\n");
  // An empty text from RunMicroStationMacro means the run succeeded, so the file's content is
  // returned; otherwise the message is returned.
  return error.empty() ? ReadFile(out) : "error: " + error;
}

// In Print a number is preceded by a blank for its sign, except a negative one. A semicolon joins
// items, and a trailing semicolon leaves the line open. A comma moves to the next 14-column zone,
// so "a" is followed by 13 blanks. 1/3 prints with 15 significant digits.
TEST(BasicMacro, RunsTheLanguageAsMicroStationBasicDoes) {
  struct Case {
    const char* body;
    const char* printed;
  } const cases[] = {
      // Print: numbers keep a blank for the sign, lines end in CR LF, ; joins, , moves to a zone
      {"Print #1,123", " 123\r\n"}, {"Print #1, -2.5", "-2.5\r\n"}, {"Print #1,\"a\";\"b\"", "ab\r\n"},
      {"Print #1,\"a\",\"b\"", "a             b\r\n"}, {"Print #1,\"a\";", "a"},
      {"print #1, 7500100.123456", " 7500100.123456\r\n"}, {"Print #1, 1/3", " 0.333333333333333\r\n"},
      // Write quotes texts; "" in a literal is one quote
      {"Write #1,\"C:\\a\"\"b.dgn\",2", "\"C:\\a\"b.dgn\",2\r\n"},
      // variables, Dim, type suffixes, case-insensitive names, expressions
      {"Dim x0,y0 as Double\nx0 = 2\nY0 = x0 * 3 + 1\nPrint #1, y0", " 7\r\n"},
      {"Dim s as String\ns = \"v\" & 8 & \".\"\nPrint #1,s", "v8.\r\n"},
      {"Dim view%\nview = 4\nPrint #1,view%", " 4\r\n"},
      {"Dim p as MbePoint\np.x = 1.5\np.Y = -2\nPrint #1, p.x + P.y", "-0.5\r\n"},
      {"Print #1, 7 \\ 2; 0&; Str$(3); Len(\"abc\")", " 3 0 3 3\r\n"},
      // If blocks, nested, ElseIf, one-line forms
      {"If 1 = 2 Then\nPrint #1,\"a\"\nElse\nIf 2 > 1 Then\nPrint #1,\"b\"\nEnd If\nEnd If", "b\r\n"},
      {"x = 2\nIf x = 1 Then\nPrint #1,1\nElseIf x = 2 Then\nPrint #1,2\nElse\nPrint #1,3\nEnd If", " 2\r\n"},
      {"If \"a\" <> \"b\" And Not 0 Then Print #1,\"y\" Else Print #1,\"n\"", "y\r\n"},
      {"If 0 Then Print #1,\"y\" Else Print #1,\"n\"", "n\r\n"},
      // loops
      {"For i = 1 To 3\nPrint #1, i;\nNext i", " 1 2 3"},
      {"For i = 3 To 1 Step -2\nFor j = 1 To 2\nPrint #1, i * 10 + j;\nNext j\nNext", " 31 32 11 12"},
      {"For i = 5 To 1\nPrint #1, i\nNext i\nPrint #1, \"none\"", "none\r\n"},
      {"n = 0\nDo While n < 3\nn = n + 1\nLoop\nPrint #1, n", " 3\r\n"},
      {"Do While 0\nPrint #1, \"never\"\nLoop", ""},
      {"Next i", "error: Error in line 3: Loop or Next without Do or For"},
      // Goto and error handlers
      {"Goto skip\nPrint #1,\"no\"\nskip:\nPrint #1,\"yes\"", "yes\r\n"},
      {"On Error Goto lab1\nPrint #1, MbeNoSuchThing\nlab1:\nPrint #1,\"handled\"", "handled\r\n"},
      {"On Error Resume Next\nx = 1 / 0\nPrint #1,\"next\"", "next\r\n"},
      // faults are reported with their line, not run over
      {"Print #1, MbeNoSuchThing", "error: Error in line 3: unknown name MBENOSUCHTHING"},
      {"x = 1 / 0", "error: Error in line 3: division by zero"},
      {"Print #2, 1", "error: Error in line 3: bad file number 2"},
      {"If 1 Then\nPrint #1,1", "error: Error in line 3: End If expected"},
      {"Print #1,1\nEnd If", "error: Error in line 4: End If without If"},
      {"Goto nowhere", "error: Error in line 3: label NOWHERE not found"},
      {"x = \"abc\" * 2", "error: Error in line 3: type mismatch"},
      {"Print #1, \"open", "error: Error in line 3: unterminated string"},
  };
  CadSession session;
  // The same session runs every case, and the failing body is printed with the mismatch.
  for (const Case& c : cases) EXPECT_EQ(Printed(session, c.body), c.printed) << c.body;
  // A macro with no Sub main is refused with a fixed message.
  EXPECT_EQ(RunMicroStationMacro(session, "Sub other\nEnd Sub\n"), "No Sub main.");
}

TEST(BasicMacro, SubsFunctionsAndSelectCase) {
  CadSession session;
  const std::string out = (MakeScratchFolder("procedures") / "out.txt").string();
  const std::string source =
      "Option Base 1\nGlobal eol As String\n"
      "Function Kind$(t)\nSelect Case t\nCase 3, 4\nKind$ = \"line\"\nCase 17\nKind$ = \"text\"\n"
      "Case Else\nKind$ = \"other\"\nEnd Select\nEnd Function\n"
      "Function Fact(n)\nIf n <= 1 Then\nFact = 1\nExit Function\nEnd If\nFact = n * Fact(n - 1)\nEnd Function\n"
      "Sub Show(level, text$)\nDim local\nlocal = level * 10\nPrint #1, text$; local; eol;\nEnd Sub\n"
      "Sub Twice(x)\nx = x * 2\nEnd Sub\n"
      "Sub main\neol = \"|\"\nOpen \"" + out + "\" For Output As #1\nCall Show(1, Kind$(4))\nShow 2, Kind$(17)\n"
      "Print #1, Kind$(9); Fact(5); Sgn(-3);\nv = 3\nTwice v\nPrint #1, v; local\nClose #1\nEnd Sub\n";
  EXPECT_EQ(RunMicroStationMacro(session, source), "");
  // globals are shared, locals and parameters are the procedure's, arguments come back changed
  EXPECT_EQ(ReadFile(out), "line 10|text 20|other 120-1 6\r\n");

  // Unbounded recursion stops with "Out of stack space", reported at the Call line.
  EXPECT_EQ(RunMicroStationMacro(session, "Sub Deeper(n)\nCall Deeper(n + 1)\nEnd Sub\n"
                                          "Sub main\nCall Deeper(1)\nEnd Sub\n"),
            "Error in line 2: Out of stack space");
  // an error in a Sub without a handler is taken by the caller's
  EXPECT_EQ(RunMicroStationMacro(session, "Sub Faulty\nMbeNoSuch 1\nEnd Sub\n"
                                          "Sub main\nOn Error Resume Next\nCall Faulty\nOpen \"" + out +
                                              "\" For Output As #1\nPrint #1, \"on\"\nClose #1\nEnd Sub\n"),
            "");
  EXPECT_EQ(ReadFile(out), "on\r\n");
}

TEST(BasicMacro, ReadsFilesAndWritesArraysFromOneBack) {
  const auto folder = MakeScratchFolder("input");
  // Input splits on blanks and commas, reads 3e2 as 300, and takes a quoted field with its comma
  // as one text.
  const std::string in = WriteFile(folder / "in.txt", "1.5 -2  3e2\r\n\"a, b\",7\n").string();
  const std::string out = (folder / "out.txt").string();
  CadSession session;
  Entity line;
  line.type = "LWPOLYLINE";
  line.points = {{1, 2, 0, 0.5}, {3, 4, 0, 0}, {5, 6, 0, 0}};
  session.Document().Add(line);
  // -2^2 gives -4 because the power binds tighter than the minus, and 2^0.5 * 2^0.5 prints as 2 at
  // 15 digits. p is filled from index 1, so p(UBound(p)) is the third vertex and LBound(p) is 1.
  // The final Input, on the twelfth line, runs past the end of in.txt.
  const std::string source =
      "Option Base 1\nSub main\nDim x As Double, y As Double, z As Double, s As String, n As Integer\n"
      "Dim p() As MbePoint, e As New MbeElement\n"
      "Open \"" + in + "\" For Input As #2\nInput #2, x, y, z\nInput #2, s, n\n"
      "Open \"" + out + "\" For Output As #1\nPrint #1, x; y; z; \"|\"; s; n; \"|\"; -2^2 : Print #1, 2^0.5 * 2^0.5\n"
      "If e.fromFile(0) = 0 And e.getPoints(p) = MBE_Success Then p(UBound(p)).x = 9 : p(1).y = LBound(p)\n"
      "e.setPoints p\nInput #2, x\nClose\nEnd Sub\n";
  // the last Input reads past the end
  EXPECT_EQ(RunMicroStationMacro(session, source), "Error in line 12: Input past end of file");
  EXPECT_EQ(ReadFile(out), " 1.5-2 300|a, b 7|-4\r\n 2\r\n");
  // setPoints wrote the two changed values back and kept the first vertex's bulge of 0.5.
  const std::vector<Vertex>& points = session.Document().entities[0].points;
  EXPECT_EQ(points[2].x, 9);
  EXPECT_EQ(points[0].y, 1);
  EXPECT_EQ(points[0].bulge, 0.5);
}

TEST(BasicMacro, RunsTheLinksQueriesThroughTheMacroKeyin) {
  const auto folder = MakeScratchFolder("links macros");
  CadSession session;
  session.productVersion = "Version 08.11.09.578";
  // run writes the macro file and types "MACRO path" with a CR into the session's command line.
  const auto run = [&](const std::string& name, const std::string& text) {
    const auto macro = WriteFile(folder / name, text);
    session.Type("MACRO " + macro.string() + "\r");
  };

  // version query
  const std::string version = (folder / "ver ą.tmp").string();
  // A macro with CR LF line endings runs, and the output path contains a non-ASCII letter.
  run("zmustnc.bas", "Sub main\r\nDim version as String\r\nDim product as Integer\r\n"
                     "version = MbeSession.msVersion\r\nproduct = MbeSession.msProduct\r\n"
                     "Open \"" + version + "\" For Output As #1\r\nPrint #1,version\r\nPrint #1,product\r\n"
                     "Close #1\r\nEnd Sub\r\n");
  EXPECT_EQ(ReadFile(version), "Version 08.11.09.578\r\n 1\r\n");

  // drawing-name query: with no design file the error branch writes an empty name
  const std::string nameFile = (folder / "name.tmp").string();
  // With no drawing open, dgnFileName raises an error and the handler writes ""; Write wraps texts
  // in quotes. After OpenDrawing, the DXF's full path is written instead.
  const std::string nameMacro = "Sub main\nOpen \"" + nameFile + "\" For Output As #1\nOn Error Goto lab1\n"
                                "Write #1,MbeDgnInfo.dgnFileName\nGoto lab2\nlab1:\nWrite #1,\"\"\nlab2:\n"
                                "Close #1\nEnd Sub\n";
  run("name.bas", nameMacro);
  EXPECT_EQ(ReadFile(nameFile), "\"\"\r\n");
  std::string error;
  ASSERT_TRUE(session.OpenDrawing(VELMORA_TEST_DATA "/cadsim/sample.dxf", &error)) << error;
  run("name.bas", nameMacro);
  EXPECT_EQ(ReadFile(nameFile), "\"" VELMORA_TEST_DATA "/cadsim/sample.dxf\"\r\n");

  // a macro whose six reserved tail lines were blanked, with the completion tail
  const std::string marker = (folder / "marker.tmp").string();
  // Lines holding one blank are accepted as empty statements, and file number 9 works like 1.
  run("zmustnc.bas", "Sub main\nMbeStartDefaultCommand\n \n \n \n \n \n \nOpen \"" + marker +
                     "\" For Output As #9\nPrint #9,123\nClose #9\nEnd Sub\n");
  EXPECT_EQ(ReadFile(marker), " 123\r\n");

  // VBA through BASIC: its key-ins reach the link-side macro
  run("vba.bas", "Sub main\nMbeSendCommand \"VBA LOAD /x/Kadrix_1_2.mvba\"\n"
                 "MbeSendCommand \"VBA RUN ThisDrawing.VbaCheck\"\n"
                 "MbeSendCommand \"VBA UNLOAD /x/Kadrix_1_2.mvba\"\nEnd Sub\n");
  EXPECT_EQ(ReadFile(velmora::ExchangeFolder() + "Kadrix_chk.tmp"), "1\n");

  // a long key-in whose tail was written to a file: "head;@file"
  session.keyinList = true;
  const std::string tailMarker = (folder / "tail.tmp").string();
  const auto tailMacro = WriteFile(folder / "tail.bas", "Sub main\nOpen \"" + tailMarker +
                                                          "\" For Output As #1\nPrint #1,1\nClose #1\nEnd Sub\n");
  const auto tail = WriteFile(folder / "TAIL~1", "NULL;MACRO " + tailMacro.string() + "\r\n");
  session.Type("NULL;@" + tail.string() + "\r");
  EXPECT_EQ(ReadFile(tailMarker), " 1\r\n");
  // A file whose only key-in names that same file ends instead of repeating forever. The three
  // transcript checks below cover this loop, the missing file and the faulty macro, whose
  // procedure name is reported in upper case.
  const auto loop = WriteFile(folder / "LOOP~1", "@" + (folder / "LOOP~1").string());
  session.Type("@" + loop.string() + "\r");  // a file naming itself ends, reported

  // a missing file and a faulty macro are reported on the command line
  session.Type("MACRO " + (folder / "none.bas").string() + "\r");
  run("bad.bas", "Sub main\nMbeNoSuch 1\nEnd Sub\n");
  EXPECT_NE(session.Transcript().find("Macro file not found"), std::string::npos);
  EXPECT_NE(session.Transcript().find("line 2: unknown procedure MBENOSUCH"), std::string::npos);
  EXPECT_NE(session.Transcript().find("Cannot read key-ins from"), std::string::npos);
}

TEST(BasicMacro, PointMacroAnswersAClickOrAReset) {
  const auto folder = MakeScratchFolder("point macro");
  const std::string coord = (folder / "c.tmp").string(), status = (folder / "s.tmp").string();
  const std::string macro =
      "Sub main\nDim Point as MbePoint\nDim stat as Integer\nMbeWritePrompt \"Wskaż punkt\"\n"
      "MbeGetInput MBE_DataPointInput, MBE_ResetInput, MBE_CommandInput\nMbeWriteStatus \"\"\n"
      "if MbeState.InputType = MBE_ResetInput Then\nOpen \"" + status + "\" For Output As #1\n"
      "print #1, \"break\"\nClose #1\nMbeStartDefaultCommand\ngoto lab1\nElse\n"
      "If MbeState.InputType = MBE_DataPointInput Then\nstat = MbeState.getInputDataPoint(Point)\n"
      "Open \"" + coord + "\" For Output As #1\n        print #1, point.y\n        print #1, point.x\n"
      "        print #1, point.z\nClose #1\nOpen \"" + status + "\" For Output As #1\n"
      "        print #1, \"ok\"\nClose #1\nElse\nOpen \"" + status + "\" For Output As #1\n"
      "        print #1, \"break\"\nClose #1\nEnd If\nEnd If\nMbeStartDefaultCommand\nlab1:\nEnd Sub\n";
  const auto path = WriteFile(folder / "zmustnc.bas", macro);
  CadSession session;
  std::string error;
  // Each MbeGetInput takes one queued answer. The first run gets the point and the second gets the
  // cancel, which the macro sees as a reset.
  const auto script = ParseInputScript("point 5600100.5 7400200.25 12\ncancel\n", &error);
  ASSERT_TRUE(script) << error;
  session.QueueAnswers(*script);

  session.Type("MACRO " + path.string() + "\r");
  // This macro prints y, then x, then z, so the file starts with the second number of the queued
  // point.
  EXPECT_EQ(ReadFile(coord), " 7400200.25\r\n 5600100.5\r\n 12\r\n");
  EXPECT_EQ(ReadFile(status), "ok\r\n");

  // The coordinate file is removed first, so its absence afterwards shows the reset branch writes
  // only the status.
  std::filesystem::remove(coord);
  session.Type("MACRO " + path.string() + "\r");
  EXPECT_EQ(ReadFile(status), "break\r\n");
  EXPECT_FALSE(std::filesystem::exists(coord));
}

TEST(BasicMacro, FenceMacroWritesBothCornersOrStopsAtTheFirstReset) {
  const auto folder = MakeScratchFolder("fence macro");
  const std::string coord = (folder / "c.tmp").string(), status = (folder / "s.tmp").string();
  // The corner lines are used twice, for the first and second corner. Unlike the point macro, they
  // print x before y.
  const std::string corners =
      "  If MbeState.getInputDataPoint(Point, view) = MBE_Success Then\n   MbeSendDataPoint point, 1%\n"
      "   print #1, point.x\n   print #1, point.y\n";
  const std::string macro =
      "Sub main\nDim Point as MbePoint\nDim view%\nDim x0,y0 as Double\nMbeSendCommand \"PLACE FENCE ICON \"\n"
      "MbeSetAppVariable \"\", \"tcb->msToolSettings.fence.placeMode\", 0& \n point.x=0\n point.y=0\n"
      "     MbeSendDataPoint point, 1%\n MbeSendReset\nOpen \"" + coord + "\" For Output As #1\n"
      "MbeWritePrompt  \"Wskaż narożnik\"\n MbeGetInput MBE_DataPointInput , MBE_CommandInput , MBE_ResetInput\n"
      " If MbeState.inputType = MBE_DataPointInput Then\n" + corners +
      "   MbeGetInput MBE_DataPointInput , MBE_CommandInput , MBE_ResetInput\n"
      "   If MbeState.inputType = MBE_DataPointInput Then\n" + corners +
      "    End If\n   End If\n  End If\n End If\n Close #1\n MbeStartDefaultCommand\n"
      " Open \"" + status + "\" For Output As #2\n print #2, \"123\"\n Close #2\nEnd Sub\n";
  const auto path = WriteFile(folder / "zmustnc.bas", macro);
  CadSession session;
  std::string error;
  const auto script = ParseInputScript("point 10 20\npoint 30.5 -40\ncancel\n", &error);
  ASSERT_TRUE(script) << error;
  session.QueueAnswers(*script);

  session.Type("MACRO " + path.string() + "\r");
  // Both queued points are written as four numbers, and -40 carries no sign blank.
  EXPECT_EQ(ReadFile(coord), " 10\r\n 20\r\n 30.5\r\n-40\r\n");
  EXPECT_EQ(ReadFile(status), "123\r\n");
  session.Type("MACRO " + path.string() + "\r");
  // The coordinate file is opened before the first input, so a reset leaves it empty. The status
  // is written after all the If blocks and so comes on every run.
  EXPECT_EQ(ReadFile(coord), "");  // reset at the first corner: an empty file, and the end marker
  EXPECT_EQ(ReadFile(status), "123\r\n");
  // None of the key-ins or settings the macro sends is reported as unknown.
  EXPECT_EQ(session.Transcript().find("Unknown"), std::string::npos) << session.Transcript();

  // the key-in that centres the view on a point (CAD x, y, z)
  session.Type("PAN VIEW 1;xy=7400200.5,5600100.25,0\r");
  EXPECT_EQ(session.View().centreX, 7400200.5);
  EXPECT_EQ(session.View().centreY, 5600100.25);
}

TEST(BasicMacro, ElementMacroAnswersThePickedElementsFilePositionAndPoint) {
  const auto folder = MakeScratchFolder("element macro");
  const std::string coord = (folder / "c.tmp").string(), status = (folder / "s.tmp").string();
  const std::string macro =
      "Sub Main\nDim saveMsgs as Integer\nDim elemSet as New MbeElementSet\nDim elem as New MbeElement\n"
      "Dim filePos as Long\nDim point as MbePoint\nDim firstScreenPt as MbePoint\nDim view as Integer\n"
      "Dim cmdString as String\nOn Error resume next\nSaveMsgs=MbeState.messages\nMbeSendCommand \"NULL\"\n"
      "If elemSet.fromSelectionSet (1) = MBE_Success Then\nelemSet.clear\nEnd If\nMbeState.messages=0\n"
      "MbeWritePrompt  \"Wskaż element\"\nMbeStartLocate 0,0,0,FALSE\n"
      "MbeGetInput MBE_DataPointInput, MBE_ResetInput, MBE_CommandInput\n"
      "If MbeState.inputType = MBE_DataPointInput Then\nstat = MbeState.getInputDataPoint (point, view, firstScreenPt)\n"
      "MbeSendLastInput\nElse\nGoTo Lab1\nEnd If\nfilePos = elem.fromLocate ()\nIf filepos>=0 Then\n"
      "if MbeState.locateHeaderFilePos<>MbeState.locateComponentFilePos Then\n"
      "filePos = elem.fromFile (MbeState.locateHeaderFilePos, MbeState.locateFileNum)\nEnd If\n"
      "Open \"" + coord + "\" For Output As #1\nprint #1,Str$(filePos)\nprint #1,Str$(point.x)\n"
      "print #1,Str$(point.y)\nprint #1,Str$(point.z)\nIf elem.isFromActiveModel Then\nprint #1,0\nElse\n"
      "print #1,Str$(elem.fileNum)\nEnd If\nClose #1\nelem.display MBE_NormalDraw\nEnd If\nLab1:\n"
      "MbeState.messages   = saveMsgs\nMbeWriteStatus\nMbeWritePrompt\nMbeWriteCommand\n"
      "If MbeState.inputType = MBE_CommandInput Then\nIf MbeState.getInputCommand (cmdString) = MBE_Success Then\n"
      "MbeSendCommand cmdString\nEnd If\nElse\nMbeStartDefaultCommand\nEnd If\n"
      "Open \"" + status + "\" For Output As #1\nprint #1, \"123\"\nClose #1\nEnd Sub\n";
  const auto path = WriteFile(folder / "zmustnc.bas", macro);
  CadSession session;
  std::string error;
  ASSERT_TRUE(session.OpenDrawing(VELMORA_TEST_DATA "/cadsim/sample.dxf", &error)) << error;
  const Entity& second = session.Document().entities[1];
  // The second entity of sample.dxf is picked at 5.5, 6.25, 0; its file position is printed as 1.
  const auto script = ParseInputScript("entity " + second.handle + " 5.5 6.25 0\ncancel\n", &error);
  ASSERT_TRUE(script) << error;
  session.QueueAnswers(*script);

  session.Type("MACRO " + path.string() + "\r");
  // Str$ leaves a blank for the sign. The last 0 comes from the element being in the active model.
  EXPECT_EQ(ReadFile(coord), " 1\r\n 5.5\r\n 6.25\r\n 0\r\n 0\r\n");
  EXPECT_EQ(ReadFile(status), "123\r\n");

  // Both files are removed, so the second run, given the cancel, is seen to write only the status.
  std::filesystem::remove(coord);
  std::filesystem::remove(status);
  session.Type("MACRO " + path.string() + "\r");  // a reset: the end marker only
  EXPECT_FALSE(std::filesystem::exists(coord));
  EXPECT_EQ(ReadFile(status), "123\r\n");
}

TEST(BasicMacro, ExtentsMacroWalksTheElementsWithSwappedAxes) {
  const auto folder = MakeScratchFolder("extents macro");
  const std::string coord = (folder / "e.tmp").string();
  // Elements are walked with fromFile, each step starting at the previous position plus fileSize,
  // until the position is negative. x is taken from a point's y and y from its x, and elmok makes
  // the first point set all four bounds.
  const std::string macro =
      "Sub main\nDim elmok as Integer\nDim xmin as double\nDim xmax as double\nDim ymin as double\n"
      "Dim ymax as double\nDim x as double\nDim y as double\nDim element as New MbeElement\n"
      "dim points() as MbePoint\ndim iPoint as Integer\nDim filePos as Long\nelmok=0\n"
      "   filePos = element.fromFile(0)\n   Do While filePos >= 0\n"
      "   If element.getPoints (points) = MBE_Success Then\n"
      "        For iPoint=LBound(points) To UBound(points)\n        x = points(iPoint).y\n"
      "        y = points(iPoint).x\n        if elmok = 0 Then\n           xmin = x\n           xmax = x\n"
      "           ymin = y\n           ymax = y\n           elmok=1\n        End If\n"
      "        if x<xmin then\n           xmin = x\n        End If\n        if x>xmax then\n"
      "           xmax = x\n        End If\n        if y<ymin then\n           ymin = y\n        End If\n"
      "        if y>ymax then\n           ymax = y\n        End If\n        Next iPoint\n   End If\n"
      "   filePos = element.fromFile (filePos + element.fileSize)\n   Loop\n   If elmok=1 Then\n"
      "      Open \"" + coord + "\" For Output As #1\n      print #1, xmin\n      print #1, ymin\n"
      "      print #1, xmax\n      print #1, ymax\n      Close #1\n   End If\nend sub\n";
  const auto path = WriteFile(folder / "zmustnc.bas", macro);
  CadSession session;
  // An empty drawing leaves elmok at 0, so no file is written and nothing about the macro reaches
  // the transcript.
  session.Type("MACRO " + path.string() + "\r");  // an empty drawing writes nothing
  EXPECT_FALSE(std::filesystem::exists(coord));
  EXPECT_EQ(session.Transcript().find("Macro"), std::string::npos) << session.Transcript();

  Entity line, polyline;
  line.type = "LINE";
  line.points = {{1, 2, 0, 0}, {5, -3, 0, 0}};
  polyline.type = "LWPOLYLINE";
  polyline.points = {{0, 10, 0, 0}, {4, 4, 0, 0.5}};
  session.Document().Add(line);
  session.Document().Add(polyline);
  session.Type("MACRO " + path.string() + "\r");
  // Trace: the CAD y values 2, -3, 10 and 4 give x from -3 to 10, and the CAD x values 1, 5, 0 and
  // 4 give y from 0 to 5.
  EXPECT_EQ(ReadFile(coord), "-3\r\n 0\r\n 10\r\n 5\r\n");  // Xmin Ymin Xmax Ymax of CAD y, x
}

}  // namespace
}  // namespace cadsim
