#include "systems/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"
#include "systems/Catalogue.h"
#include "systems/Corrections1965.h"
#include "systems/ProjCs2cs.h"

namespace velmora {
namespace {

constexpr const char* kUtm34 = "+proj=utm +zone=34 +ellps=WGS84 +towgs84=0,0,0,0,0,0,0 +units=m +no_defs";
constexpr const char* kWgs84 = "+proj=longlat +ellps=WGS84 +towgs84=0,0,0 +no_defs";
constexpr const char* kGoogleLine = "\"Google Projection\"\t-85\t-180\t85\t180\t3857\n";

// A catalogue line: name, extent, EPSG code, definition and options.
std::string Line(const std::string& name, const std::string& definition,
                 const std::string& options = {}) {
  std::string line = "\"" + name + "\"\t5400000\t3300000\t6100000\t3700000\t0\t\"" + definition + "\"";
  if (!options.empty()) line += "\t\"" + options + "\"";
  return line + "\n";
}

// Two-term "localtrans": a shift of (+10, −20) at the source end, (+1, +2) at the target end.
constexpr const char* kLocalTrans =
    "localtrans=0,2,0.001,0,0,10,-20,0,0,1,0,0.001,0,0,1,2,0,0,1,0";

class EngineTest : public ::testing::Test {
 protected:
  void WriteCatalogue(const std::string& text) {
    const auto file = test::MakeScratchFolder("catalogue") / "proj.txt";
    test::WriteFile(file, text);
    catalogue_.UseCatalogueFile(file.string());
  }

  // The standard fixture: built-in names with valid definitions and a few
  // PROJ systems.
  void WriteStandardCatalogue() {
    WriteCatalogue(Line("1992", kIntermediateSystemDefinition) +
                   Line("1965/3", "+proj=longlat +ellps=krass +no_defs") +
                   Line("2000/7", kIntermediateSystemDefinition) + Line("UTM 34N", kUtm34) +
                   Line("WGS 84", kWgs84) + Line("Lokalny", kUtm34, kLocalTrans) +
                   Line("Lokalny krótki", kUtm34, "localtrans=0,2,1,0,0,10,-20,0,0,1,0,1,0,0,1,2,0,0,1") +
                   Line("Lokalny zerowy", kUtm34, "localtrans=0,0,1,0,0,10,-20,1,0,0,1,2") +
                   Line("Strefa 3 kor", kIntermediateSystemDefinition, "kor65=3") +
                   Line("Zły", "+proj=nosuchprojection +ellps=GRS80") + kGoogleLine);
  }

  // PROJ alone between two definitions, as the reference of the PROJ step.
  static std::pair<double, double> ProjAlone(const char* source, const char* target, double X,
                                             double Y) {
    ProjTransformer proj;
    std::string error;
    EXPECT_TRUE(proj.SetDefinition(1, source, error)) << error;
    EXPECT_TRUE(proj.SetDefinition(2, target, error)) << error;
    EXPECT_TRUE(proj.Transform(X, Y));
    return {X, Y};
  }

  static std::pair<double, double> BuiltInAlone(const char* source, const char* target, double X,
                                                double Y) {
    BuiltInParameters from, to;
    EXPECT_TRUE(LoadBuiltInSystem(source, false, from));
    EXPECT_TRUE(LoadBuiltInSystem(target, false, to));
    BuiltInChain(from, to, X, Y);
    return {X, Y};
  }

  // A preparation by names whose messages are shown as the program shows them.
  bool Prepare(const std::string& source, const std::string& target, bool global) {
    const StepResult result = PrepareBetweenSystems(engine_, catalogue_, source, target, global);
    ShowMessages(dialogs_, result.messages);
    return result.ok;
  }

  ScriptedDialogs dialogs_;
  Catalogue catalogue_{&dialogs_};
  CorrectionTableSet corrections_;
  TransformationEngine engine_{corrections_};
};

TEST_F(EngineTest, BothBuiltInNeedsNeitherCatalogueNorProj) {
  // No catalogue at all, and then one whose definitions PROJ would reject.
  catalogue_.UseCatalogueFile((test::MakeScratchFolder("none") / "proj.txt").string());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Prepare("2000/6", "1992", false));
    EXPECT_EQ(engine_.Mode(), EngineMode::BuiltIn);
    EXPECT_TRUE(engine_.SourceDefinition().empty());
    double X = 5800000, Y = 6500000;
    ASSERT_TRUE(engine_.TransformBySystems(X, Y));
    const auto expected = BuiltInAlone("2000/6", "1992", 5800000, 6500000);
    EXPECT_EQ(X, expected.first);
    EXPECT_EQ(Y, expected.second);
    EXPECT_FALSE(engine_.ResultIsGeographic());
    WriteCatalogue(Line("2000/6", "+proj=nosuchprojection") + Line("1992", "+proj=nosuch"));
  }
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(EngineTest, BuiltInSourceGoesThrough1992ToProj) {
  WriteStandardCatalogue();
  ASSERT_TRUE(Prepare("1965/3", "UTM 34N", false));
  EXPECT_EQ(engine_.Mode(), EngineMode::BuiltInToProj);
  const double X0 = 5950000, Y0 = 3550000;
  double X = X0, Y = Y0;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  // The catalogue's own 1965/3 definition (geographic here) is not used.
  const auto in1992 = BuiltInAlone("1965/3", "1992", X0, Y0);
  const auto expected =
      ProjAlone(kIntermediateSystemDefinition, kUtm34, in1992.first, in1992.second);
  EXPECT_NEAR(X, expected.first, 1e-6);
  EXPECT_NEAR(Y, expected.second, 1e-6);
  if (const auto reference =
          test::RunCs2cs(kIntermediateSystemDefinition, kUtm34, in1992.second, in1992.first)) {
    EXPECT_NEAR(X, reference->y, 1e-6);
    EXPECT_NEAR(Y, reference->x, 1e-6);
  }
  EXPECT_FALSE(engine_.ResultIsGeographic());

  // The same point again gives the identical result.
  double X2 = X0, Y2 = Y0;
  ASSERT_TRUE(engine_.TransformBySystems(X2, Y2));
  EXPECT_EQ(X2, X);
  EXPECT_EQ(Y2, Y);
  EXPECT_TRUE(dialogs_.Shown().empty());

  // "Korekty globalne" applies the 1965 polynomials to the built-in source.
  ASSERT_TRUE(Prepare("1965/3", "UTM 34N", true));
  double Xc = X0, Yc = Y0;
  ASSERT_TRUE(engine_.TransformBySystems(Xc, Yc));
  BuiltInParameters corrected, pl1992;
  ASSERT_TRUE(LoadBuiltInSystem("1965/3", true, corrected));
  ASSERT_TRUE(LoadBuiltInSystem("1992", false, pl1992));
  double Xe = X0, Ye = Y0;
  BuiltInChain(corrected, pl1992, Xe, Ye);
  const auto expectedCorrected = ProjAlone(kIntermediateSystemDefinition, kUtm34, Xe, Ye);
  EXPECT_NEAR(Xc, expectedCorrected.first, 1e-6);
  EXPECT_NEAR(Yc, expectedCorrected.second, 1e-6);
  EXPECT_GT(std::hypot(Xc - X, Yc - Y), 1e-3);
}

TEST_F(EngineTest, ProjSourceGoesThrough1992ToBuiltIn) {
  WriteStandardCatalogue();
  ASSERT_TRUE(Prepare("UTM 34N", "2000/7", false));
  EXPECT_EQ(engine_.Mode(), EngineMode::ProjToBuiltIn);
  double X = 5790000, Y = 500000;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  const auto in1992 = ProjAlone(kUtm34, kIntermediateSystemDefinition, 5790000, 500000);
  const auto expected = BuiltInAlone("1992", "2000/7", in1992.first, in1992.second);
  EXPECT_NEAR(X, expected.first, 1e-6);
  EXPECT_NEAR(Y, expected.second, 1e-6);
}

TEST_F(EngineTest, RejectedDefinitionStopsThePreparation) {
  WriteStandardCatalogue();
  // A built-in source whose catalogue definition PROJ rejects, a PROJ target.
  WriteCatalogue(Line("1965/3", "+proj=nosuchprojection +ellps=krass") + Line("UTM 34N", kUtm34));
  EXPECT_FALSE(Prepare("1965/3", "UTM 34N", false));
  EXPECT_EQ(engine_.Mode(), EngineMode::NotPrepared);
  const auto errors = dialogs_.TextsWithIcon(MessageIcon::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Unknown projection"), std::string::npos) << errors[0];
  double X = 1, Y = 2;
  EXPECT_FALSE(engine_.TransformBySystems(X, Y));

  // A rejected target between PROJ systems.
  WriteStandardCatalogue();
  dialogs_.Clear();
  EXPECT_FALSE(Prepare("UTM 34N", "Zły", false));
  EXPECT_EQ(dialogs_.TextsWithIcon(MessageIcon::Error).size(), 1u);
  // Both ends rejected: both messages.
  dialogs_.Clear();
  EXPECT_FALSE(Prepare("Zły", "Zły", false));
  EXPECT_EQ(dialogs_.TextsWithIcon(MessageIcon::Error).size(), 2u);
}

TEST_F(EngineTest, PreparationFailsWithoutNamesCatalogueOrDefinition) {
  WriteStandardCatalogue();
  EXPECT_FALSE(Prepare("", "UTM 34N", false));
  EXPECT_FALSE(Prepare("UTM 34N", "", false));
  EXPECT_FALSE(Prepare("Nieznany", "UTM 34N", false));  // no such entry
  EXPECT_TRUE(dialogs_.Shown().empty());
  // An entry whose definition is empty, or that has fewer than 7 fields.
  WriteCatalogue(Line("Pusty", "") + "Krótki\t1\t2\t3\t4\t0\n" + Line("UTM 34N", kUtm34));
  EXPECT_FALSE(Prepare("Pusty", "UTM 34N", false));
  EXPECT_FALSE(Prepare("UTM 34N", "Krótki", false));
  EXPECT_FALSE(Prepare("1992", "Pusty", false));

  catalogue_.UseCatalogueFile((test::MakeScratchFolder("none") / "proj.txt").string());
  EXPECT_FALSE(Prepare("1992", "UTM 34N", false));
  ASSERT_EQ(dialogs_.Shown().size(), 1u);  // the catalogue's own message
  EXPECT_EQ(dialogs_.Shown()[0].icon, MessageIcon::Error);
  EXPECT_EQ(engine_.Mode(), EngineMode::NotPrepared);
}

TEST_F(EngineTest, LocalCorrectionOfEachEnd) {
  WriteStandardCatalogue();
  const double X0 = 5790000, Y0 = 500000;
  const auto plain = ProjAlone(kUtm34, kUtm34, X0, Y0);

  // Source end: the source block shifts by (+10, −20) before PROJ.
  ASSERT_TRUE(Prepare("Lokalny", "UTM 34N", false));
  EXPECT_EQ(engine_.SourceLocal().TermCount(), 2);
  EXPECT_FALSE(engine_.TargetLocal().HasTerms());
  double X = X0, Y = Y0;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  // z = (X0·0.001) + i(Y0·0.001), w = c1·z = z, so the result is the offset plus z.
  EXPECT_NEAR(X, 10 + X0 * 0.001, 1e-6);
  EXPECT_NEAR(Y, -20 + Y0 * 0.001, 1e-6);

  // Target end: the target block applies after PROJ.
  ASSERT_TRUE(Prepare("UTM 34N", "Lokalny", false));
  EXPECT_FALSE(engine_.SourceLocal().HasTerms());
  EXPECT_EQ(engine_.TargetLocal().TermCount(), 2);
  X = X0;
  Y = Y0;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  EXPECT_NEAR(X, 1 + plain.first * 0.001, 1e-6);
  EXPECT_NEAR(Y, 2 + plain.second * 0.001, 1e-6);

  // 4n + 11 items: ignored as a whole. n = 0: accepted, no terms, no change.
  for (const char* name : {"Lokalny krótki", "Lokalny zerowy"}) {
    ASSERT_TRUE(Prepare(name, "UTM 34N", false)) << name;
    EXPECT_FALSE(engine_.SourceLocal().HasTerms()) << name;
    X = X0;
    Y = Y0;
    ASSERT_TRUE(engine_.TransformBySystems(X, Y));
    EXPECT_NEAR(X, plain.first, 1e-6) << name;
    EXPECT_NEAR(Y, plain.second, 1e-6) << name;
  }
}

TEST_F(EngineTest, Kor65OnTheTargetAppliesWithoutGlobalCorrections) {
  WriteStandardCatalogue();
  ASSERT_TRUE(Prepare("UTM 34N", "Strefa 3 kor", false));
  EXPECT_EQ(engine_.Mode(), EngineMode::Proj);
  EXPECT_EQ(engine_.TargetKor65Zone(), 3);
  EXPECT_EQ(engine_.SourceKor65Zone(), 0);
  const double X0 = 5790000, Y0 = 500000;
  double X = X0, Y = Y0;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  auto expected = ProjAlone(kUtm34, kIntermediateSystemDefinition, X0, Y0);
  Correct1965(CompiledCorrectionTables(), 3, kKor65ComputedToPublished, expected.first, expected.second);
  EXPECT_NEAR(X, expected.first, 1e-6);
  EXPECT_NEAR(Y, expected.second, 1e-6);

  // On the source end the opposite direction applies before PROJ.
  ASSERT_TRUE(Prepare("Strefa 3 kor", "UTM 34N", false));
  EXPECT_EQ(engine_.SourceKor65Zone(), 3);
  double Xs = 500000, Ys = 600000;
  ASSERT_TRUE(engine_.TransformBySystems(Xs, Ys));
  double Xc = 500000, Yc = 600000;
  Correct1965(CompiledCorrectionTables(), 3, kKor65PublishedToComputed, Xc, Yc);
  const auto expectedSource = ProjAlone(kIntermediateSystemDefinition, kUtm34, Xc, Yc);
  EXPECT_NEAR(Xs, expectedSource.first, 1e-6);
  EXPECT_NEAR(Ys, expectedSource.second, 1e-6);
}

TEST_F(EngineTest, GeographicEndsAreDegrees) {
  WriteStandardCatalogue();
  ASSERT_TRUE(Prepare("UTM 34N", "WGS 84", false));
  EXPECT_TRUE(engine_.ResultIsGeographic());
  EXPECT_FALSE(engine_.SourceIsGeographic());
  double X = 5790000, Y = 500000;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  EXPECT_NEAR(X, 52.25, 0.05);  // latitude first
  EXPECT_NEAR(Y, 21.0, 0.01);   // central meridian of zone 34

  // Latitude and longitude typed in degrees as the source.
  ASSERT_TRUE(Prepare("WGS 84", "UTM 34N", false));
  EXPECT_TRUE(engine_.SourceIsGeographic());
  EXPECT_FALSE(engine_.ResultIsGeographic());
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  EXPECT_NEAR(X, 5790000, 1e-4);
  EXPECT_NEAR(Y, 500000, 1e-4);

  // A built-in target is never degrees.
  ASSERT_TRUE(Prepare("WGS 84", "1992", false));
  EXPECT_FALSE(engine_.ResultIsGeographic());
}

TEST_F(EngineTest, GoogleProjectionUsesTheFixedDefinitionUnlessListed) {
  WriteStandardCatalogue();
  ASSERT_TRUE(Prepare("WGS 84", "Google Projection", false));
  EXPECT_EQ(engine_.TargetDefinition(), kGoogleProjectionDefinition);
  double X = 52, Y = 21;
  ASSERT_TRUE(engine_.TransformBySystems(X, Y));
  EXPECT_NEAR(Y, 2337709.30, 0.01);  // R·λ on the sphere of radius 6378137
  EXPECT_NEAR(X, 6800125.45, 0.01);

  WriteCatalogue(Line("WGS 84", kWgs84) + Line("Google Projection", kUtm34));
  ASSERT_TRUE(Prepare("WGS 84", "Google Projection", false));
  EXPECT_EQ(engine_.TargetDefinition(), kUtm34);
}

TEST_F(EngineTest, ReleaseClearsTheState) {
  WriteStandardCatalogue();
  ASSERT_TRUE(Prepare("Lokalny", "Strefa 3 kor", true));
  engine_.ReleaseEngine();
  EXPECT_EQ(engine_.Mode(), EngineMode::NotPrepared);
  EXPECT_TRUE(engine_.SourceDefinition().empty());
  EXPECT_TRUE(engine_.Target().system.options.empty());
  EXPECT_FALSE(engine_.SourceLocal().HasTerms());
  EXPECT_EQ(engine_.TargetKor65Zone(), 0);
  double X = 1, Y = 2;
  EXPECT_FALSE(engine_.TransformBySystems(X, Y));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A kor65.txt that the user supplied but that cannot be read is not replaced
// silently by the compiled tables: a preparation that needs them stops with its error.
TEST_F(EngineTest, FaultyCorrectionFileStopsPreparationsThatNeedIt) {
  WriteStandardCatalogue();
  const auto folder = test::MakeScratchFolder("badkor65");
  test::WriteFile(folder / "kor65.txt", "table 1 1\ndegree x\n");
  std::string error;
  ASSERT_FALSE(corrections_.Load(folder, error));

  EXPECT_TRUE(Prepare("2000/6", "1992", true));  // no 1965 end
  EXPECT_FALSE(Prepare("UTM 34N", "Strefa 3 kor", false));
  ASSERT_FALSE(dialogs_.Shown().empty());
  EXPECT_NE(dialogs_.Shown().back().text.find("kor65.txt, wiersz 2"), std::string::npos)
      << dialogs_.Shown().back().text;

  ASSERT_TRUE(corrections_.Load(test::MakeScratchFolder("nokor65"), error));
  EXPECT_TRUE(Prepare("UTM 34N", "Strefa 3 kor", false));
}

}  // namespace
}  // namespace velmora
