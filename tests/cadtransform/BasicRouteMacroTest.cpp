// The MicroStation transformation macro: what the options protect, and the
// exchange file's name as a BASIC string.
#include <gtest/gtest.h>

#include "cadtransform/BasicRouteMacro.h"

namespace velmora::cadtransform {
namespace {

// Lines are compared after trimming, so the macro's indentation does not matter, but the rest of
// the line must match exactly.
bool Holds(const QStringList& macro, const QString& line) {
  for (const QString& l : macro)
    if (l.trimmed() == line) return true;
  return false;
}

TEST(BasicRouteMacro, TheOptionsDecideWhatIsTurnedAndScaled) {
  struct Case {
    bool text, symbol, noScale;
    const char* rotationGuard;
    const char* scaleGuard;
  };
  // The rotation guard skips the protected types unless ok is 1; with neither option on it becomes
  // "If True Then". Texts are always kept out of scaling, and cells are kept out as well only when
  // noScaleSymbol is set.
  const std::vector<Case> cases{
      {true, true, true,
       "If ok = 1 Or Not (element.type = MBE_Text Or element.type = MBE_TextNode Or element.type = MBE_CellHeader) Then",
       "If element.type <> MBE_Text And element.type <> MBE_TextNode And element.type <> MBE_CellHeader Then"},
      {true, false, false, "If ok = 1 Or Not (element.type = MBE_Text Or element.type = MBE_TextNode) Then",
       "If element.type <> MBE_Text And element.type <> MBE_TextNode Then"},
      {false, true, false, "If ok = 1 Or Not (element.type = MBE_CellHeader) Then",
       "If element.type <> MBE_Text And element.type <> MBE_TextNode Then"},
      {false, false, true, "If True Then",
       "If element.type <> MBE_Text And element.type <> MBE_TextNode And element.type <> MBE_CellHeader Then"},
  };
  for (const Case& c : cases) {
    DrawingTransformOptions options;
    options.noRotateUnrotatedText = c.text;
    options.noRotateUnrotatedSymbol = c.symbol;
    options.noScaleSymbol = c.noScale;
    const QStringList macro = BasicTransformMacro(BasicMacroMode::Transformation, "/tmp/b.tmp", options);
    EXPECT_TRUE(Holds(macro, c.rotationGuard)) << c.rotationGuard;
    EXPECT_TRUE(Holds(macro, c.scaleGuard)) << c.scaleGuard;
    // The line that sets ok from the element's angle is present only when text or symbol rotation
    // is protected.
    EXPECT_EQ(Holds(macro, "If angle <> 0 Then ok = 1"), c.text || c.symbol);
  }
}

TEST(BasicRouteMacro, AnalysisWritesTheOriginAndTheFileNameIsQuoted) {
  // Each quote in the file name is doubled inside the BASIC string, so a "1" becomes a ""1"".
  const QStringList analysis = BasicTransformMacro(BasicMacroMode::Analysis, "/tmp/a \"1\".tmp", {});
  EXPECT_TRUE(Holds(analysis, "Open \"/tmp/a \"\"1\"\".tmp\" For Output As #1"));
  // The analysis file begins with the origin's x, y and z, separated by spaces.
  EXPECT_TRUE(Holds(analysis, "Print #1, origin.x; \" \"; origin.y; \" \"; origin.z"));
  EXPECT_TRUE(Holds(analysis, "Do While filePos >= 0"));
  const QStringList transformation = BasicTransformMacro(BasicMacroMode::Transformation, "/tmp/b.tmp", {});
  // elements the run appends are not visited again
  EXPECT_TRUE(Holds(transformation, "Do While filePos >= 0 And filePos < endPos"));
  // The transformation macro reads the file that TransformAnalysis wrote from the analysis output.
  EXPECT_TRUE(Holds(transformation, "Open \"/tmp/b.tmp\" For Input As #1"));
}

}  // namespace
}  // namespace velmora::cadtransform
