/*
 * Builds the texts sent to the CAD program to pick points, rectangles or elements and to zoom. For
 * the AutoCAD family, LispPickText sets the prompt and answer-file variables and, when asked,
 * appends the definitions from LispPickDefinition. LispPickCommand then gives the line that starts
 * the routine, which appends its answer (numbers, or "nil") to that file. For MicroStation, each
 * macro builder fills BASIC template lines through Fill; the macro writes coordinates to one file
 * and a status or end marker to another. Zoom key-ins and commands format their numbers through
 * Fixed.
 */
#include "cadlink/PickingTexts.h"

#include <initializer_list>
#include <utility>

#include "cadlink/ScriptStrings.h"
#include "common/Numbers.h"

namespace velmora::cadlink {

namespace {

// Six decimals serve the zoom-to-point texts (ZoomMacro, PanViewKeyin, ZoomCenterCommand), four
// the window texts (WindowAreaKeyin, ZoomWindowCommand).
constexpr int kPointDecimals = 6;   // zoom to a point
constexpr int kWindowDecimals = 4;  // zoom to a window
// Joins the lines of LispPickText and ends each typed command.
constexpr QChar kCr = u'\r';

// Turns FormatFixed's std::string into a QString so the builders below can concatenate it.
QString Fixed(int decimals, double value) {
  return QString::fromStdString(FormatFixed(decimals, value));
}

// The macro's lines with each placeholder (quotes included where the macro
// has a string) replaced by its text.
QStringList Fill(std::initializer_list<const char*> lines,
                 std::initializer_list<std::pair<const char*, QString>> values) {
  QStringList out;
  for (const char* line : lines) {
    QString text = QString::fromUtf8(line);
    // Every placeholder is replaced in every line, in the order given. A placeholder such as
    // "{MSG}" includes its quotes, so the BasicString value stands in for the whole quoted
    // literal.
    for (const auto& [placeholder, value] : values) text.replace(QLatin1String(placeholder), value);
    out << text;
  }
  return out;
}

// Bound to *error* by each routine. On an error or cancel it appends "nil" to the answer file
// zmfp, so a cancelled pick still leaves an answer. It then restores the handler saved in
// zmolderr.
const char* const kErrorHandler[] = {
    "(defun ZM_ERR:error (s)", "(setq f (open zmfp \"a\"))", "(print \"nil\" f)", "(close f)",
    "(setq *error* zmolderr))"};

// Asks for a point with the prompt zm_msg. It appends one line to zmfp: x, y and z, each through
// rtos in decimal mode with six places, separated by spaces. If no point was given, the line is
// "nil".
const char* const kPointRoutine[] = {
    "(defun C:ZM_GET_POINT2 ()",
    "(print)",
    "(setq zmolderr *error* *error*  ZM_ERR:error)",
    "(setq p nil)",
    "(setq p (getpoint zm_msg))",
    "(setq f (open zmfp \"a\"))",
    "(if p",
    "(print (strcat (rtos (car p) 2 6) \" \" (rtos (cadr p) 2 6) \" \" (rtos (caddr p) 2 6)) f)",
    "(print \"nil\" f))",
    "(close f))"};

// The second corner is asked for only if a first point was given, so skipping the first point
// leaves q nil and the answer "nil". Otherwise it writes x1 y1 x2 y2 in the order picked,
// unsorted.
const char* const kRectangleRoutine[] = {
    "(defun C:ZM_GET_RECT ()",
    "(setq zmolderr *error* *error*  ZM_ERR:error)",
    "(print)",
    "(setq q nil)",
    "(if (setq p (getpoint zm_msg)) (setq q (getcorner p \"\")))",
    "(setq f (open zmfp \"a\"))",
    "(if q",
    "(print (strcat (rtos (car p) 2 6) \" \" (rtos (cadr p) 2 6) \" \" (rtos (car q) 2 6) \" \" "
    "(rtos (cadr q) 2 6) ) f)",
    "(print \"nil\" f))",
    "(close f))"};

// Selects an entity with entsel. On success it writes three values: the entity handle (DXF group 5
// from entget), then the pick point's x and y with six decimals. Otherwise it writes "nil".
const char* const kElementRoutine[] = {
    "(defun C:ZM_GET_ELEM ()",
    "(setq zmolderr *error* *error*  ZM_ERR:error)",
    "(setq e (entsel zm_msg))",
    "(setq f (open zmfp \"a\"))",
    "(if e",
    "(progn",
    "(print (cdr (assoc 5 (entget (car e)))) f)",
    "(print (rtos (car (cadr e)) 2 6) f)",
    "(print (rtos (cadr (cadr e)) 2 6) f))",
    "(print \"nil\" f))",
    "(setq *error* zmolderr)",
    "(princ)",
    "(close f))"};

// The array size N is deduced from the table, so the loop walks exactly its lines.
template <std::size_t N>
void Append(QStringList& lines, const char* const (&source)[N]) {
  for (const char* line : source) lines << QString::fromUtf8(line);
}

}  // namespace

QString LispRoutineName(LispPickRoutine routine) {
  switch (routine) {
    case LispPickRoutine::Point: return QStringLiteral("ZM_GET_POINT2");
    case LispPickRoutine::Rectangle: return QStringLiteral("ZM_GET_RECT");
    // Element falls through to the return after the switch, so any value outside the three cases
    // also gives the element routine's name.
    case LispPickRoutine::Element: break;
  }
  return QStringLiteral("ZM_GET_ELEM");
}

QString LispPickText(LispPickRoutine routine, const QString& prompt, const QString& answerPath,
                     bool routineLoaded) {
  QString path = answerPath;
  // Backslashes become forward slashes; e.g. C:\tmp\a.txt reaches LISP as C:/tmp/a.txt, with no
  // backslash to escape inside the string.
  path.replace(u'\\', u'/');
  QStringList lines{QStringLiteral("(setq zm_msg ") + LispString(u'\n' + prompt) + u')',
                    QStringLiteral("(setq zmfp ") + LispString(path) + u')'};
  // The setq lines are sent on every pick because prompt and file change each time. The
  // definitions are sent only when the caller says the routine isn't loaded yet.
  if (!routineLoaded) lines << LispPickDefinition(routine);
  return lines.join(kCr);
}

QStringList LispPickDefinition(LispPickRoutine routine) {
  QStringList lines;
  // The handler comes first because each routine binds *error* to ZM_ERR:error when it runs, so
  // the handler must already be defined.
  Append(lines, kErrorHandler);
  switch (routine) {
    case LispPickRoutine::Point: Append(lines, kPointRoutine); break;
    case LispPickRoutine::Rectangle: Append(lines, kRectangleRoutine); break;
    case LispPickRoutine::Element: Append(lines, kElementRoutine); break;
  }
  return lines;
}

QString LispPickCommand(LispPickRoutine routine, const QString& cancelPrefix, bool nanoCad) {
  const QString name = LispRoutineName(routine);
  // Checked before nanoCad, so the element routine never gets the LSP form or the cancel prefix.
  if (routine == LispPickRoutine::Element) return name + kCr;
  if (nanoCad) return QStringLiteral("LSP\rE\rC:") + name + kCr;
  return cancelPrefix + name + kCr;
}

QString MicroStationPrompt(const QString& prompt) {
  QString out = prompt;
  // e.g. a prompt Pick "A" followed by a carriage return becomes Pick  A  with a space for each of
  // the three characters.
  out.replace(u'\r', u' ');
  out.replace(u'"', u' ');
  return out;
}

// Writes y first, then x, then z to the coordinate file. The status file gets "ok" for a data
// point and "break" for a reset or any other input. The coordinate file is written only for a data
// point.
QStringList PointMacro(const QString& prompt, const QString& coordinatePath,
                       const QString& statusPath) {
  return Fill(
      {"Sub main",
       "Dim Point as MbePoint",
       "Dim stat as Integer",
       "MbeWritePrompt \"{MSG}\"",
       "MbeGetInput MBE_DataPointInput, MBE_ResetInput, MBE_CommandInput",
       "MbeWriteStatus \"\"",
       "if MbeState.InputType = MBE_ResetInput Then",
       "Open \"{STATUS}\" For Output As #1",
       "print #1, \"break\"",
       "Close #1",
       "MbeStartDefaultCommand",
       "goto lab1",
       "Else",
       "If MbeState.InputType = MBE_DataPointInput Then",
       "stat = MbeState.getInputDataPoint(Point)",
       "Open \"{COORD}\" For Output As #1",
       "        print #1, point.y",
       "        print #1, point.x",
       "        print #1, point.z",
       "Close #1",
       "Open \"{STATUS}\" For Output As #1",
       "        print #1, \"ok\"",
       "Close #1",
       "Else",
       "Open \"{STATUS}\" For Output As #1",
       "        print #1, \"break\"",
       "Close #1",
       "End If",
       "End If",
       "MbeStartDefaultCommand",
       "lab1:",
       "End Sub"},
      {{"\"{MSG}\"", BasicString(prompt)},
       {"\"{COORD}\"", BasicString(coordinatePath)},
       {"\"{STATUS}\"", BasicString(statusPath)}});
}

// Places and resets a throwaway fence from (0,0) to (1,1), then restarts the fence tool for the
// real pick. The coordinate file is opened before any input, so a reset or command leaves it with
// no point, or with one x,y pair after one data point. The end marker "123" is written on every
// path, so it signals that the macro finished, not that a fence was placed.
QStringList FenceMacro(const QString& prompt, const QString& coordinatePath,
                       const QString& endMarkerPath) {
  return Fill(
      {"Sub main",
       "Dim Point as MbePoint",
       "Dim view%",
       "Dim x0,y0 as Double",
       "MbeSendCommand \"PLACE FENCE ICON \"",
       "MbeSetAppVariable \"\", \"tcb->msToolSettings.fence.placeMode\", 0& ",
       "MbeSetAppVariable \"\", \"msToolSettings.fence.placeMode\", 0& ",
       " point.x=0",
       " point.y=0",
       "     MbeSendDataPoint point, 1%",
       " point.x=1",
       " point.y=1",
       "     MbeSendDataPoint point, 1%",
       " MbeSendReset",
       "MbeSendCommand \"PLACE FENCE ICON \"",
       "MbeSetAppVariable \"\", \"tcb->msToolSettings.fence.placeMode\", 0& ",
       "MbeSetAppVariable \"\", \"msToolSettings.fence.placeMode\", 0& ",
       "Open \"{COORD}\" For Output As #1",
       "MbeWritePrompt  \"{MSG}\"",
       " MbeGetInput MBE_DataPointInput , MBE_CommandInput , MBE_ResetInput",
       " If MbeState.inputType = MBE_DataPointInput Then",
       "  If MbeState.getInputDataPoint(Point, view) = MBE_Success Then",
       "   MbeSendDataPoint point, 1%",
       "   print #1, point.x",
       "   print #1, point.y",
       "   MbeGetInput MBE_DataPointInput , MBE_CommandInput , MBE_ResetInput",
       "   If MbeState.inputType = MBE_DataPointInput Then",
       "    If MbeState.getInputDataPoint(Point, view) = MBE_Success Then",
       "     MbeSendDataPoint point, 1%",
       "     print #1, point.x",
       "     print #1, point.y",
       "    End If",
       "   End If",
       "  End If",
       " End If",
       " Close #1",
       " MbeSendCommand \"PLACE FENCE ICON \"",
       " MbeSendReset",
       " MbeStartDefaultCommand",
       " Open \"{STATUS}\" For Output As #2",
       " print #2, \"123\"",
       " Close #2",
       "End Sub"},
      {{"\"{MSG}\"", BasicString(prompt)},
       {"\"{COORD}\"", BasicString(coordinatePath)},
       {"\"{STATUS}\"", BasicString(endMarkerPath)}});
}

// Clears any selection set, starts a locate and takes one data point. When an element is located,
// it writes filePos, the point's x, y and z, then 0 for the active model or the element's file
// number. A component hit is replaced by its header, so filePos points at the header. A typed
// command is passed on; "123" ends every path.
QStringList ElementMacro(const QString& prompt, const QString& coordinatePath,
                         const QString& endMarkerPath) {
  return Fill(
      {"Sub Main",
       "Dim saveMsgs as Integer",
       "Dim elemSet as New MbeElementSet",
       "Dim elem as New MbeElement",
       "Dim filePos as Long",
       "Dim point as MbePoint",
       "Dim firstScreenPt as MbePoint",
       "Dim view as Integer",
       "Dim haveAcceptPoint as Integer",
       "Dim continueLocate as Integer",
       "Dim cmdString as String",
       "On Error resume next",
       "SaveMsgs=MbeState.messages",
       "MbeSendCommand \"NULL\"",
       "If elemSet.fromSelectionSet (1) = MBE_Success Then",
       "elemSet.clear",
       "End If",
       "MbeState.messages=0",
       "MbeWritePrompt  \"{MSG}\"",
       "MbeStartLocate 0,0,0,FALSE",
       "MbeGetInput MBE_DataPointInput, MBE_ResetInput, MBE_CommandInput",
       "If MbeState.inputType = MBE_DataPointInput Then",
       "stat = MbeState.getInputDataPoint (point, view, firstScreenPt)",
       "MbeSendLastInput",
       "Else",
       "GoTo Lab1",
       "End If",
       "filePos = elem.fromLocate ()",
       "If filepos>=0 Then",
       "if MbeState.locateHeaderFilePos<>MbeState.locateComponentFilePos Then",
       "filePos = elem.fromFile (MbeState.locateHeaderFilePos, MbeState.locateFileNum)",
       "End If",
       "Open \"{COORD}\" For Output As #1",
       "print #1,Str$(filePos)",
       "print #1,Str$(point.x)",
       "print #1,Str$(point.y)",
       "print #1,Str$(point.z)",
       "If elem.isFromActiveModel Then",
       "print #1,0",
       "Else",
       "print #1,Str$(elem.fileNum)",
       "End If",
       "Close #1",
       "elem.display MBE_NormalDraw",
       "End If",
       "Lab1:",
       "MbeState.messages   = saveMsgs",
       "MbeWriteStatus",
       "MbeWritePrompt",
       "MbeWriteCommand",
       "If MbeState.inputType = MBE_CommandInput Then",
       "If MbeState.getInputCommand (cmdString) = MBE_Success Then",
       "MbeSendCommand cmdString",
       "End If",
       "Else",
       "MbeStartDefaultCommand",
       "End If",
       "Open \"{STATUS}\" For Output As #1",
       "print #1, \"123\"",
       "Close #1",
       "End Sub"},
      {{"\"{MSG}\"", BasicString(prompt)},
       {"\"{COORD}\"", BasicString(coordinatePath)},
       {"\"{STATUS}\"", BasicString(endMarkerPath)}});
}

// {X} and {Y} are bare placeholders followed by the BASIC double suffix #; e.g. x 10.5 gives
// Point.x = 10.500000#. The PAN VIEW placeholder includes its quotes, so the whole command with
// the view is one BasicString literal.
QStringList ZoomMacro(const QString& prompt, const QString& view, double cadX, double cadY) {
  return Fill({"Sub main", "Dim Point As MbePoint", "MbeWritePrompt  \"{MSG}\"",
               "MbeSendCommand \"PAN VIEW {V}\"", "Point.x = {X}#", "Point.y = {Y}#",
               "Point.z = 0.0#", "MbeSendDataPoint Point, 1%", "End Sub"},
              {{"\"{MSG}\"", BasicString(prompt)},
               {"\"PAN VIEW {V}\"", BasicString(QStringLiteral("PAN VIEW ") + view)},
               {"{X}", Fixed(kPointDecimals, cadX)},
               {"{Y}", Fixed(kPointDecimals, cadY)}});
}

// Walks every element from file position 0, moving on by each element's fileSize. It assigns each
// point's y to x and its x to y, and keeps the minimum and maximum of both. It writes xmin, ymin,
// xmax, ymax. If no element yields points, the macro never opens the coordinate file.
QStringList ExtentsMacro(const QString& coordinatePath) {
  return Fill({"Sub main",
               "Dim elmok as Integer",
               "Dim xmin as double",
               "Dim xmax as double",
               "Dim ymin as double",
               "Dim ymax as double",
               "Dim x as double",
               "Dim y as double",
               "Dim element as New MbeElement",
               "dim points() as MbePoint",
               "dim iPoint as Integer",
               "Dim filePos as Long",
               "elmok=0",
               "   filePos = element.fromFile(0)",
               "   Do While filePos >= 0",
               "   If element.getPoints (points) = MBE_Success Then",
               "        For iPoint=LBound(points) To UBound(points)",
               "        x = points(iPoint).y",
               "        y = points(iPoint).x",
               "        if elmok = 0 Then",
               "           xmin = x",
               "           xmax = x",
               "           ymin = y",
               "           ymax = y",
               "           elmok=1",
               "        End If",
               "        if x<xmin then",
               "           xmin = x",
               "        End If",
               "        if x>xmax then",
               "           xmax = x",
               "        End If",
               "        if y<ymin then",
               "           ymin = y",
               "        End If",
               "        if y>ymax then",
               "           ymax = y",
               "        End If",
               "        Next iPoint",
               "   End If",
               "   filePos = element.fromFile (filePos + element.fileSize)",
               "   Loop",
               "   If elmok=1 Then",
               "      Open \"{COORD}\" For Output As #1",
               "      print #1, xmin",
               "      print #1, ymin",
               "      print #1, xmax",
               "      print #1, ymax",
               "      Close #1",
               "   End If",
               "end sub"},
              {{"\"{COORD}\"", BasicString(coordinatePath)}});
}

QString PanViewKeyin(const QString& view, double cadX, double cadY, double z) {
  // e.g. view "1" at (10, 20, 0) gives PAN VIEW 1;xy=10.000000,20.000000,0.000000.
  return QStringLiteral("PAN VIEW ") + view + QStringLiteral(";xy=") +
         Fixed(kPointDecimals, cadX) + u',' + Fixed(kPointDecimals, cadY) + u',' +
         Fixed(kPointDecimals, z);
}

QString WindowAreaKeyin(double cadX1, double cadY1, double cadX2, double cadY2) {
  // e.g. corners (0,0) and (5,2.5) give WINDOW AREA
  // EXTENDED;xy=0.0000,0.0000;xy=5.0000,2.5000;reset.
  return QStringLiteral("WINDOW AREA EXTENDED;xy=") + Fixed(kWindowDecimals, cadX1) + u',' +
         Fixed(kWindowDecimals, cadY1) + QStringLiteral(";xy=") + Fixed(kWindowDecimals, cadX2) +
         u',' + Fixed(kWindowDecimals, cadY2) + QStringLiteral(";reset");
}

QString ZoomCenterCommand(const QString& cancelPrefix, bool nanoCad, double cadX, double cadY,
                          double z) {
  const QString point = Fixed(kPointDecimals, cadX) + u',' + Fixed(kPointDecimals, cadY) + u',' +
                        Fixed(kPointDecimals, z);
  // nanoCAD types the same point twice as both window corners, then an extra CR. The other
  // programs use Zoom center, where the second CR accepts the default magnification. Both send the
  // prefix again at the end.
  if (nanoCad)
    return cancelPrefix + QStringLiteral("_Zoom _w ") + point + kCr + point + kCr + kCr +
           cancelPrefix;
  return cancelPrefix + QStringLiteral("_Zoom _c ") + point + kCr + kCr + cancelPrefix;
}

QString ZoomWindowCommand(const QString& cancelPrefix, double cadX1, double cadY1, double cadX2,
                          double cadY2) {
  // Each corner gets z 0 and a trailing space, and the corners go through as given, unsorted.
  return cancelPrefix + QStringLiteral("_Zoom _w ") + Fixed(kWindowDecimals, cadX1) + u',' +
         Fixed(kWindowDecimals, cadY1) + QStringLiteral(",0 ") + Fixed(kWindowDecimals, cadX2) +
         u',' + Fixed(kWindowDecimals, cadY2) + QStringLiteral(",0 ") + kCr + kCr;
}

}  // namespace velmora::cadlink
