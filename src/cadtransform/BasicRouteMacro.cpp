/*
 * Builds the source of one MicroStation BASIC macro, line by line, in one of two modes. The
 * analysis mode opens the file for output and writes a header line, then one line per vertex or
 * one point and an angle per element. The transformation mode opens it for input and walks the
 * same loop, with the same choice of reference point, reading each old and new coordinate pair
 * back in that order. It moves, rotates and scales each element and rewrites it. Both modes
 * therefore have to agree on which elements write or read lines, and in what order.
 */
#include "cadtransform/BasicRouteMacro.h"

#include "cadlink/ScriptStrings.h"

namespace velmora::cadtransform {

// The file path is quoted through BasicString; the options' rotate and scale guards affect only
// the transformation mode's text.
QStringList BasicTransformMacro(BasicMacroMode mode, const QString& file, const DrawingTransformOptions& options) {
  const bool analysis = mode == BasicMacroMode::Analysis;
  const bool textGuard = options.noRotateUnrotatedText;
  const bool cellGuard = options.noRotateUnrotatedSymbol;
  QStringList m;
  m << "Option Base 1"
    << "Sub main"
    << "  Dim element As New MbeElement"
    << "  Dim filePos As Long, endPos As Long, ok2 As Integer, ok As Integer, n As Integer, i As Integer"
    << "  Dim points() As MbePoint, point As MbePoint, point2 As MbePoint, origin As MbePoint"
    << "  Dim x As Double, y As Double, z As Double, x2 As Double, y2 As Double, z2 As Double"
    << "  Dim angle As Double, angle2 As Double, scale As Double, delta As Double"
    << "  Dim rotation As MbeMatrix3d"
    << "  on error resume next"
    << "  MbeSendCommand \"choose none\""
    << (analysis ? QStringLiteral("  MbeWriteStatus \" Analizuję rysunek...\"")
                 : QStringLiteral("  MbeWriteStatus \" Transformuję rysunek...\""))
    << (QStringLiteral("  Open ") + cadlink::BasicString(file) +
        (analysis ? QStringLiteral(" For Output As #1") : QStringLiteral(" For Input As #1")));
  if (analysis) {
    // The header line holds the negated global origin in working units, each coordinate less 2^31
    // units of resolution converted the same way.
    m << "  delta = 2^31"
      << "  MbeDgnInfo.getGlobalOrigin origin"
      << "  origin.x = -origin.x : origin.y = -origin.y : origin.z = -origin.z"
      << "  delta = MbeCurrentTransform.scalarFromUors(delta)"
      << "  origin.x = MbeCurrentTransform.scalarFromUors(origin.x) - delta"
      << "  origin.y = MbeCurrentTransform.scalarFromUors(origin.y) - delta"
      << "  origin.z = MbeCurrentTransform.scalarFromUors(origin.z) - delta"
      << "  Print #1, origin.x; \" \"; origin.y; \" \"; origin.z";
  } else {
    // The loop bound is taken once, before any rewrite, so no element is visited that lies at or
    // beyond the position the file's end had at the start.
    m << "  endPos = MbeDgnInfo.endOfFile";
  }
  // Reference choice: arcs, curves and B-splines use their centroid. Otherwise, 2 points means the
  // first point alone (ok2 = 2), and 3 or more means every vertex (ok2 = 1). A single point falls
  // through to the origin, then the centroid, either kept only when both x and y are nonzero.
  m << "  filePos = element.fromFile(0)"
    << (analysis ? QStringLiteral("  Do While filePos >= 0")
                 : QStringLiteral("  Do While filePos >= 0 And filePos < endPos"))
    << "    ok2 = 0"
    << "    If element.type = MBE_Arc Or element.type = MBE_Curve Or element.type = MBE_BsplineCurve Then"
    << "      If element.getCentroid(point) = MBE_Success Then ok2 = 2"
    << "    End If"
    << "    If ok2 = 0 And element.getPoints(points) = MBE_Success Then"
    << "      n = UBound(points)"
    << "      If n = 2 Then point = points(1) : ok2 = 2"
    << "      If n >= 3 Then ok2 = 1"
    << "    End If"
    << "    If ok2 = 0 And element.getOrigin(point) = MBE_Success Then"
    << "      If point.x <> 0 And point.y <> 0 Then ok2 = 2"
    << "    End If"
    << "    If ok2 = 0 And element.getCentroid(point) = MBE_Success Then"
    << "      If point.x <> 0 And point.y <> 0 Then ok2 = 2"
    << "    End If"
    << "    If ok2 = 1 Then"
    << "      For i = 1 To n";
  // Analysis writes one "x y z" line per vertex; transformation reads an old and a new triple per
  // vertex and keeps only the new one.
  if (analysis) {
    m << "        Print #1, points(i).x; \" \"; points(i).y; \" \"; points(i).z";
  } else {
    m << "        Input #1, x, y, z"
      << "        Input #1, x2, y2, z2"
      << "        points(i).x = x2 : points(i).y = y2 : points(i).z = z2";
  }
  m << "      Next i";
  if (!analysis) m << "      element.setPoints points" << "      element.rewrite";
  m << "    End If"
    << "    If ok2 = 2 And element.type <> MBE_SharedCellDefn And point.x <> 0 And point.y <> 0 Then";
  // Example: with m11 = -1 and m12 = 0, atn gives 0 and the m11 < 0 branch makes it pi; with m11 =
  // 0 and m12 = 1, it is pi/2.
  if (analysis) {
    m << "      Print #1, point.x; \" \"; point.y; \" \"; point.z"
      << "      angle = 0"
      << "      If element.getRotation(rotation) = MBE_Success Then"
      << "        If rotation.m11 <> 0 Then angle = atn(rotation.m12 / rotation.m11)"
      // a half or quarter turn is a rotation too: atn alone gives them 0
      << "        If rotation.m11 < 0 Then angle = angle + 3.14159265358979"
      << "        If rotation.m11 = 0 Then angle = Sgn(rotation.m12) * 1.5707963267949"
      << "      End If"
      << "      Print #1, angle";
  } else {
    // Each single-point element reads its old and new point, the angle and a second angle, and the
    // scale. A text node on version 8.11 or later whose origin is still more than 0.001 from the
    // target is moved again with a "move element" command and two data points.
    m << "      Input #1, x, y, z"
      << "      Input #1, x2, y2, z2"
      << "      element.move x2 - x, y2 - y, z2 - z"
      << "      element.rewrite"
      << "      If element.type = MBE_TextNode And Val(MbeSession.msVersion) >= 8.11 Then"
      << "        If element.getOrigin(origin) = MBE_Success Then"
      << "          If Abs(origin.x - x2) > 0.001 Or Abs(origin.y - y2) > 0.001 Then"
      << "            MbeSendCommand \"move element\""
      << "            MbeSendDataPoint 0, 0, 0"
      << "            MbeSendDataPoint x2 - x, y2 - y, z2 - z"
      << "          End If"
      << "        End If"
      << "      End If"
      << "      Input #1, angle"
      << "      Input #1, angle2"
      << "      Input #1, scale"
      << "      point2.x = x2 : point2.y = y2 : point2.z = z2"
      << "      ok = 0";
    // ok = 1 marks an element whose recorded angle is nonzero, which is then rotated even when its
    // type is guarded.
    if (textGuard || cellGuard) m << "      If angle <> 0 Then ok = 1";
    m << "      If element.type = MBE_CellHeader And element.cellName = \"\" Then ok = 1";
    // Example: with only the text guard set, a text with angle 0 fails the condition, so it is
    // neither rotated nor scaled, because the scaling sits inside the same If.
    QString guarded;
    if (textGuard && cellGuard)
      guarded = "element.type = MBE_Text Or element.type = MBE_TextNode Or element.type = MBE_CellHeader";
    else if (textGuard)
      guarded = "element.type = MBE_Text Or element.type = MBE_TextNode";
    else if (cellGuard)
      guarded = "element.type = MBE_CellHeader";
    m << (guarded.isEmpty() ? QStringLiteral("      If True Then")
                            : QStringLiteral("      If ok = 1 Or Not (") + guarded + ") Then")
      << "        element.rotate angle2, 0.0, 0.0, point2"
      << "        element.rewrite";
    // Texts are never scaled, and cells also are not when noScaleSymbol is set; z keeps scale 1.
    QString noScale = "element.type <> MBE_Text And element.type <> MBE_TextNode";
    if (options.noScaleSymbol) noScale += " And element.type <> MBE_CellHeader";
    m << "        If " + noScale + " Then"
      << "          element.scale scale, scale, 1, point2"
      << "          element.rewrite"
      << "        End If"
      << "      End If";
  }
  // The next element is read at the current position plus this element's size.
  m << "    End If"
    << "    filePos = element.fromFile(filePos + element.fileSize)"
    << "  Loop"
    << "  Close #1"
    << "  MbeSendCommand \"choose none\""
    << (analysis ? QStringLiteral("  MbeWriteStatus \" Przetwarzam punkty...\"")
                 : QStringLiteral("  MbeWriteStatus \"Zakończono\""))
    << "End Sub";
  return m;
}

}  // namespace velmora::cadtransform
