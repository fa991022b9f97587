/*
 * Generates, line by line, a MicroStation BASIC macro that writes the element dump that
 * ReadElementDump reads. BuildElementDumpMacro puts helper functions first, then ShowElemInfo,
 * which prints one element's keys and values. ProcessElement follows; it wraps elements in
 * StartElement and EndElement lines and descends into components. Last comes main, which opens the
 * dump file and chooses elements by the request's scope. Every key and its values are joined with
 * vbcr (Basic.Eoln$), so each Print writes several lines.
 */
#include "drawing/ElementDumpMacro.h"

namespace velmora {

// Type numbers and names for ElemTypeName$. These give the "TypeName" value that the reader skips,
// and they do not decide which types it models.
const std::vector<ElementTypeName> kElementTypeNames = {
    {1, "CellLibraryHdr"},   {2, "CellHeader"},          {3, "Line"},
    {4, "LineString"},       {5, "Shape"},               {7, "TextNode"},
    {11, "Curve"},           {12, "ComplexString"},      {13, "Conic"},
    {14, "ComplexShape"},    {15, "Ellipse"},            {16, "Arc"},
    {17, "Text"},            {18, "Surface"},            {19, "Solid"},
    {21, "BSplinePole"},     {22, "PointString"},        {23, "Cone"},
    {24, "BSplineSurface"},  {25, "BSplineBoundary"},    {26, "BSplineKnot"},
    {27, "BSplineCurve"},    {28, "BSplineWeight"},      {33, "Dimension"},
    {34, "SharedCellDefinition"}, {35, "SharedCell"},    {36, "MultiLine"},
    {37, "Tag"},             {87, "RasterHeader"},       {88, "RasterComponent"},
    {95, "TableEntry"},      {96, "TableHeader"},        {97, "ViewGroup"},
    {98, "View"},            {99, "LevelMask"},          {100, "Reference"},
    {101, "MatrixHeader"},   {102, "MatrixIntData"},     {103, "MatrixDoubleData"},
    {105, "MeshHeader"},     {108, "RefOverride"},
};

namespace {

// Text inside a BASIC string literal.
std::string BasicString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    // Quotes are doubled the BASIC way: a"b becomes "a""b".
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// Prints a key and its value lines in one statement, so that a value the CAD
// program cannot give (on error resume next) leaves out the key as well.
std::string Key(const char* key, const std::string& values) {
  // Key("Color", "inElem.color") gives: Print #1, "Color" & vbcr & inElem.color.
  return "Print #1, \"" + std::string(key) + "\" & vbcr & " + values;
}

std::string PointValues(const std::string& point) {
  // One coordinate per line, in the order x, y, z that the reader's Point expects.
  return point + ".x & vbcr & " + point + ".y & vbcr & " + point + ".z";
}

void AddFunctions(std::vector<std::string>& m) {
  m.push_back("Function ElemTypeName$(elemType)");
  m.push_back("Select Case elemType");
  for (const ElementTypeName& t : kElementTypeNames) {
    m.push_back("Case " + std::to_string(t.type));
    m.push_back("ElemTypeName$ = \"" + std::string(t.name) + "\"");
  }
  m.push_back("Case Else");
  m.push_back("ElemTypeName$ = \"\"");
  m.push_back("End Select");
  m.push_back("End Function");
  // isCell treats types 1, 2, 34 and 35 as cells. Atn2(x, y) is the angle of the vector (x, y),
  // and when x is 0 it gives ±π/2 by the sign of y. ShowRotation prints the nine matrix values,
  // then an angle taken from the first two.
  m.insert(m.end(), {
      "Function isCell(elemType)",
      "isCell = 0",
      "If elemType = 1 Or elemType = 2 Or elemType = 34 Or elemType = 35 Then isCell = 1",
      "End Function",
      "Function Atn2(x, y)",
      "If x = 0 Then",
      "Atn2 = Sgn(y) * 1.5707963267949",
      "ElseIf x > 0 Then",
      "Atn2 = Atn(y / x)",
      "Else",
      "Atn2 = Atn(y / x) + 3.14159265358979 * Sgn(y)",
      "End If",
      "End Function",
      "Sub ShowRotation(inElem As MbeElement)",
      "Dim rotMatrix() As Double",
      "Dim b As Integer",
      "If inElem.getRotation(rotMatrix) = MBE_Success Then",
      "b = LBound(rotMatrix)",
      "Print #1, \"RotationMatrix\" & vbcr & rotMatrix(b) & vbcr & rotMatrix(b + 1) & vbcr & rotMatrix(b + 2) & "
      "vbcr & rotMatrix(b + 3) & vbcr & rotMatrix(b + 4) & vbcr & rotMatrix(b + 5) & vbcr & rotMatrix(b + 6) & "
      "vbcr & rotMatrix(b + 7) & vbcr & rotMatrix(b + 8)",
      "Print #1, \"Rotation\" & vbcr & Atn2(rotMatrix(b), rotMatrix(b + 1))",
      "End If",
      "End Sub",
  });
}

void AddShowElemInfo(std::vector<std::string>& m, int platform) {
  // Type, TypeName and Props must come first and in this order, because the reader takes them by
  // position right after the record's level. With on error resume next, a failed value drops its
  // whole Print, key included.
  m.insert(m.end(), {
      "Sub ShowElemInfo(level, inElem As MbeElement)",
      "Dim i As Long",
      "Dim s As String",
      "Dim t As Integer",
      "Dim origin As MbePoint",
      "Dim low As MbePoint",
      "Dim high As MbePoint",
      "Dim points() As MbePoint",
      "on error resume next",
      "t = inElem.type",
      Key("Type", "t"),
      Key("TypeName", "ElemTypeName$(t)"),
      Key("Props", "inElem.properties"),
      Key("FilePos", "inElem.filePos"),
      Key("Size", "inElem.fileSize"),
      Key("Class", "inElem.class"),
      Key("GGroup", "inElem.graphicGroup"),
      Key("Level", "inElem.level"),
      "i = 0",
      "s = \"\"",
  });
  // Only platform 2 asks for the level code and name. Other platforms print 0 and an empty name,
  // which leaves the reader's LevelName empty.
  if (platform == 2) m.insert(m.end(), {"i = inElem.levelCode", "s = inElem.levelName"});
  // In the text and arc branches, ShowRotation is called after the other keys. This keeps
  // "Rotation" after "StartAngle", which the reader's subtraction needs.
  m.insert(m.end(), {
      Key("LevelCode", "i"),
      Key("LevelName", "s"),
      Key("Color", "inElem.color"),
      Key("Wt", "inElem.weight"),
      Key("Style", "inElem.style"),
      Key("Cplx", "inElem.isComplex"),
      "If isCell(t) = 1 Then",
      "If inElem.getCellName(s) = MBE_Success Then " + Key("CellName", "s"),
      "Call ShowRotation(inElem)",
      "End If",
      "If inElem.getRange(low, high) = MBE_Success Then",
      Key("RangeLow", PointValues("low")),
      Key("RangeHigh", PointValues("high")),
      "End If",
      "If inElem.getOrigin(origin) = MBE_Success Then " + Key("Origin", PointValues("origin")),
      "If inElem.getPoints(points) = MBE_Success Then",
      Key("PtCount", "UBound(points) - LBound(points) + 1"),
      "For i = LBound(points) To UBound(points)",
      Key("Vertex", PointValues("points(i)")),
      "Next i",
      "End If",
      "If t = 17 Then",
      Key("ChWidth", "inElem.characterWidth"),
      Key("ChHeight", "inElem.characterHeight"),
      Key("Font", "inElem.font"),
      Key("FontName", "inElem.fontName"),
      Key("Justification", "inElem.justification"),
      "If inElem.getString(s) = MBE_Success Then " + Key("String", "s"),
      Key("EDFields", "0"),
      "Call ShowRotation(inElem)",
      "End If",
      "If t = 16 Or t = 15 Then",
      Key("PrimaryAxis", "inElem.primaryAxis"),
      Key("SecondaryAxis", "inElem.secondaryAxis"),
      "If t = 16 Then " + Key("StartAngle", "inElem.startAngle"),
      "If t = 16 Then " + Key("SweepAngle", "inElem.sweepAngle"),
      "Call ShowRotation(inElem)",
      "End If",
      "If t = 37 Then",
      Key("TagsetName", "inElem.tagSetName"),
      Key("TagName", "inElem.tagName"),
      Key("TagValue", "inElem.tagValue"),
      "End If",
      "End Sub",
  });
}

// Each pass through the loop prints one element. When the element moves on, the current record is
// closed and the next opens at the same level, so siblings follow one another. A header's
// components are printed by the recursive call inside the header's record, one level deeper.
void AddProcessElement(std::vector<std::string>& m) {
  m.insert(m.end(), {
      "Sub ProcessElement(nestLevel, element As MbeElement)",
      "Dim moved As Integer",
      "Print #1, \"StartElement\" & vbcr & nestLevel",
      "moved = 1",
      "Do While moved = 1",
      "Call ShowElemInfo(nestLevel, element)",
      "moved = 0",
      "If element.isHeader <> 0 Then",
      "If element.nextComponent = MBE_Success Then",
      "Call ProcessElement(nestLevel + 1, element)",
      "End If",
      "If element.nextElement = MBE_Success Then moved = 1",
      "Else",
      "If element.nextComponent = MBE_Success Then moved = 1",
      "End If",
      "If moved = 1 Then Print #1, \"EndElement\" & vbcr & nestLevel & vbcr & \"StartElement\" & vbcr & nestLevel",
      "Loop",
      "Print #1, \"EndElement\" & vbcr & nestLevel",
      "End Sub",
  });
}

void AddMain(std::vector<std::string>& m, const ElementDumpMacroRequest& r) {
  m.insert(m.end(), {
      "Sub main",
      "Dim element As New MbeElement",
      "Dim elemSet As New MbeElementSet",
      "Dim filePos As Long",
      "Dim fileNum As Long",
      "Dim inSet As Integer",
      "Dim point As MbePoint",
      "Dim view As Integer",
      "Dim oldMessages As Integer",
      "vbcr = Basic.Eoln$",
      "Open " + BasicString(r.dumpPath) + " For Output As #1",
  });
  // The reference file is added as a second argument to fromFile, and only in the default scope.
  const std::string reference = r.referenceFile.empty() ? std::string() : ", " + r.referenceFile;
  switch (r.scope) {
    // Scope 1: elements of the selection set, or else of the fence; with neither, a prompt is
    // shown and the macro jumps to done.
    case 1:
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
          "Call ProcessElement (0, element)",
          "inSet = elemSet.getNext(filePos, fileNum)",
          "Loop",
      });
      break;
    // Scope 3: the user picks one element. The data point goes to a second file, one coordinate
    // per line, and the located element is dumped and redrawn. Messages and the command state are
    // restored afterwards.
    case 3:
      m.insert(m.end(), {
          "oldMessages = MbeState.messages",
          "MbeState.messages = 0",
          "MbeSendCommand \"NULL\"",
          "MbeSendCommand \"CHOOSE NONE\"",
          "MbeWritePrompt " + BasicString(r.prompt),
          "MbeStartLocate",
          "MbeGetInput MBE_DataPointInput, MBE_ResetInput, MBE_CommandInput",
          "If MbeState.inputType = MBE_DataPointInput Then",
          "If MbeState.getInputDataPoint(point, view) = MBE_Success Then",
          "Open " + BasicString(r.pickedPointPath) + " For Output As #2",
          "Print #2, point.x",
          "Print #2, point.y",
          "Print #2, point.z",
          "Close #2",
          "MbeSendLastInput",
          "filePos = element.fromLocate()",
          "If filePos >= 0 Then",
          "Call ProcessElement (0, element)",
          "element.display MBE_NormalDraw",
          "End If",
          "End If",
          "End If",
          "MbeState.messages = oldMessages",
          "MbeWriteStatus \"\"",
          "MbeWritePrompt \"\"",
          "MbeWriteCommand \"\"",
          "MbeStartDefaultCommand",
      });
      break;
    // Scope 4: only the element at request.filePosition.
    case 4:
      m.insert(m.end(), {
          "filePos = element.fromFile(" + std::to_string(r.filePosition) + ")",
          "If filePos >= 0 Then Call ProcessElement (0, element)",
      });
      break;
    // Other scopes walk the whole file, stepping from each element to the position just after it
    // with fileSize.
    default:
      m.insert(m.end(), {
          "filePos = element.fromFile (0" + reference + ")",
          "Do While filePos >= 0",
          "Call ProcessElement (0, element)",
          "filePos = element.fromFile (filePos + element.fileSize" + reference + ")",
          "Loop",
      });
      break;
  }
  // done is the target of scope 1's Goto, so the dump file is closed on every path.
  m.insert(m.end(), {"done:", "Close #1", "End Sub"});
}

}  // namespace

std::vector<std::string> BuildElementDumpMacro(const ElementDumpMacroRequest& request) {
  // Option Base 1 makes arrays start at 1 unless declared otherwise. vbcr is global because every
  // sub builds its output with it.
  std::vector<std::string> m = {"Option Base 1", "Global vbcr As String"};
  AddFunctions(m);
  AddShowElemInfo(m, request.platform);
  AddProcessElement(m);
  AddMain(m, request);
  return m;
}

}  // namespace velmora
