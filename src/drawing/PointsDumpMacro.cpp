/*
 * Builds the MicroStation BASIC macro as a list of lines. A fixed header declares the variables
 * and opens the output file. A loop then walks either the selection set or fence, or the whole
 * design file. The loop body holds the If-blocks for one dump kind. Each helper appends a block
 * that tests the element type and prints vertex records with a running index, point records, or an
 * origin record with an optional second line. A closing block closes the file.
 */
#include "drawing/PointsDumpMacro.h"

#include "drawing/PointsDump.h"

namespace velmora {
namespace {

// MicroStation element types the macro asks for.
constexpr int kCellHeader = 2;
constexpr int kLine = 3;
constexpr int kLineString = 4;
constexpr int kText = 17;
constexpr int kPointString = 22;
constexpr int kSharedCell = 35;
constexpr int kMultiLine = 36;
constexpr int kShape = 6;
constexpr int kCurve = 11;
constexpr int kComplexString = 12;
constexpr int kComplexShape = 14;


// Text inside a BASIC string literal.
std::string BasicString(std::string_view text) {
  // Doubles each quote inside the text, as BASIC literals require, so a"b becomes "a""b".
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string TypeIs(std::initializer_list<int> types) {
  std::string test;
  // For example, {3, 4} gives "element.type = 3 Or element.type = 4".
  for (int t : types) test += (test.empty() ? "" : " Or ") + std::string("element.type = ") + std::to_string(t);
  return test;
}

// Prints vertex records of the element's points (at most `most`, 0 = all).
void VertexRecords(std::vector<std::string>& m, const std::string& condition, int most) {
  m.push_back("If " + condition + " Then");
  m.push_back("If element.getPoints(points) = MBE_Success Then");
  // iPoint restarts for each element and counts from 1, so the first vertex of every element has
  // index 1.
  m.push_back("iPoint = 0");
  m.push_back("For i = LBound(points) To UBound(points)");
  m.push_back("iPoint = iPoint + 1");
  // When most is 2, only the first two vertices of each element print, which is what kind 1 reads
  // as a two-point line.
  if (most > 0) m.push_back("If iPoint <= " + std::to_string(most) + " Then");
  // The index comes first, so this is a vertex record. Numbers appear as BASIC's Print formats
  // them.
  m.push_back("Print #1, iPoint; points(i).x; points(i).y; points(i).z; element.level");
  if (most > 0) m.push_back("End If");
  m.push_back("Next i");
  m.push_back("End If");
  m.push_back("End If");
}

// Prints point records of the element's points (only the first when `firstOnly`).
void PointRecords(std::vector<std::string>& m, const std::string& condition, bool firstOnly) {
  m.push_back("If " + condition + " Then");
  m.push_back("If element.getPoints(points) = MBE_Success Then");
  // When firstOnly is set, the loop runs over the lower bound alone, giving one record per
  // element.
  m.push_back(firstOnly ? "For i = LBound(points) To LBound(points)" : "For i = LBound(points) To UBound(points)");
  // Str$ with explicit " " separators gives the four-field point record, with no index.
  m.push_back("Print #1, Str$(points(i).x); \" \"; Str$(points(i).y); \" \"; Str$(points(i).z); \" \"; "
              "Str$(element.level)");
  m.push_back("Next i");
  m.push_back("End If");
  m.push_back("End If");
}

// The origin and level of the element, then `line` on a line of its own.
void OriginRecord(std::vector<std::string>& m, const std::string& condition, const std::string& line) {
  m.push_back("If " + condition + " Then");
  m.push_back("If element.getOrigin(origin) = MBE_Success Then");
  // line names the BASIC variable to print. "s" and "cellName" are first filled from the element's
  // string or cell name; any other text is printed as it stands.
  if (line == "s") m.push_back("status = element.getString(s)");
  if (line == "cellName") m.push_back("status = element.getCellName(cellName)");
  m.push_back("Print #1, Str$(origin.x); \" \"; Str$(origin.y); \" \"; Str$(origin.z); \" \"; Str$(element.level)");
  // An empty line leaves the origin record on its own.
  if (!line.empty()) m.push_back("Print #1, " + line);
  m.push_back("End If");
  m.push_back("End If");
}

// The statements for the element loaded in `element`.
void ElementRecords(std::vector<std::string>& m, int kind) {
  switch (kind) {
    case kDumpTwoPointLines: VertexRecords(m, TypeIs({kLine, kLineString, kMultiLine}), 2); break;
    case kDumpLineVertices: VertexRecords(m, TypeIs({kLine, kLineString, kMultiLine}), 0); break;
    // Any positive type passes, so every element whose getPoints succeeds contributes its
    // vertices.
    case kDumpAllVertices: VertexRecords(m, "element.type > 0", 0); break;
    case kDumpTexts: OriginRecord(m, TypeIs({kText}), "s"); break;
    case kDumpCells: OriginRecord(m, TypeIs({kCellHeader, kSharedCell}), "cellName"); break;
    case kDumpSinglePoints:
      // elements whose geometry is not a list of points: their origin
      OriginRecord(m,
                   "Not (" +
                       TypeIs({kLine, kLineString, kShape, kCurve, kComplexString, kComplexShape, kPointString,
                               kMultiLine}) +
                       ")",
                   "");
      break;
    // Kind 0 takes every point of point strings and the first point of each line.
    case kDumpPointElements:
      PointRecords(m, TypeIs({kPointString}), false);
      PointRecords(m, TypeIs({kLine}), true);
      break;
    // Any other kind adds no statements, so the macro only opens and closes the file and the dump
    // is empty.
    default: break;
  }
}

}  // namespace

std::vector<std::string> BuildPointsDumpMacro(int kind, int scope, std::string_view dumpPath) {
  std::vector<std::string> m = {
      "Sub main",
      "Dim element As New MbeElement",
      "Dim elemSet As New MbeElementSet",
      "Dim points() As MbePoint",
      "Dim origin As MbePoint",
      "Dim filePos As Long",
      "Dim fileNum As Long",
      "Dim inSet As Integer",
      "Dim status As Integer",
      "Dim iPoint As Integer",
      "Dim i As Integer",
      "Dim s As String",
      "Dim cellName As String",
      "Open " + BasicString(dumpPath) + " For Output As #1",
  };
  // Scope 1 reads the selection set and falls back to the fence. When neither exists it jumps to
  // done, so the file is still closed.
  if (scope == 1) {
    m.insert(m.end(), {
        "If elemSet.fromSelectionSet(1) = MBE_Success Then",
        "MbeWriteStatus \"Czytanie zaznaczonych elementów...\"",
        "ElseIf elemSet.fromFence() = MBE_Success Then",
        "MbeWriteStatus \"Czytanie zawartości ogrodzenia...\"",
        "Else",
        "MbeWritePrompt \"Nie zaznaczono żadnych elementów i nie zdefiniowano ogrodzenia\"",
        "Goto done",
        "End If",
        "inSet = elemSet.getFirst(filePos, fileNum)",
        "Do While inSet = MBE_Success",
        "filePos = element.fromFile(filePos, fileNum)",
    });
    ElementRecords(m, kind);
    // getNext loads the next member's position; the loop ends when it stops returning MBE_Success.
    m.insert(m.end(), {"inSet = elemSet.getNext(filePos, fileNum)", "Loop"});
  } else {
    // The design-file walk starts at position 0 and steps by each element's file size until
    // fromFile returns a negative position.
    m.insert(m.end(), {"filePos = element.fromFile(0)", "Do While filePos >= 0"});
    ElementRecords(m, kind);
    m.insert(m.end(), {"filePos = element.fromFile(filePos + element.fileSize)", "Loop"});
  }
  // The done label comes before Close, so both the Goto path and the normal path close the file
  // and clear the status line.
  m.insert(m.end(), {"done:", "Close #1", "MbeWriteStatus \"\"", "End Sub"});
  return m;
}

}  // namespace velmora
