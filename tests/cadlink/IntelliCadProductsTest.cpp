/*
 * Checks IdentifyIntelliCadProduct, which takes the application's reported name and version text
 * and rewrites a product record in place. Every table case starts from the same default record and
 * lists all fields expected afterwards, so a row also shows which fields a product leaves at the
 * default. The second test starts from a record already named Ares instead.
 */
#include <gtest/gtest.h>

#include "cadlink/IntelliCadProducts.h"

namespace velmora::cadlink {
namespace {

// One expected outcome per row, with the fields in the order they are compared.
struct ProductCase {
  const char* name;
  const char* version;
  const char* cadName;
  int platform;
  int versionCode;
  const char* cancelPrefix;
  bool modernEngine;
  int collectionBase;
  bool vbaOff;
  bool useDxfOn;
};

// The version text decides as well as the name. For ZWCAD, "2020" gives code 216, but "2020.1" is
// not a whole number and leaves code 0 with the older settings. ZWCAD+ moves to platform 12 with
// an Escape prefix.
TEST(IntelliCadProducts, NameAndVersionGiveTheProduct) {
  // The link holds: IntelliCAD, code 21, "^C^C", the newer engine (a recent executable).
  const ProductCase cases[] = {
      {"ZWCAD", "2008.01.02", "ZwCAD", 21, 213, "^C^C", false, 1, false, false},
      {"ZwCAD 2009", "2009.10", "ZwCAD", 21, 214, "^C^C", false, 0, false, false},
      {"ZWCAD", "2015.1", "ZwCAD", 21, 215, "^C^C", false, 1, false, false},
      {"ZWCAD+", "18.2", "ZwCAD+", 12, 0, "\x1b", false, 1, true, false},
      {"ZWCAD", kUnreadableIcadVersion, "ZwCAD", 21, 216, "\x1b", false, 1, true, true},
      {"ZWCAD", "2020", "ZwCAD", 21, 216, "\x1b", false, 1, true, true},
      {"ZWCAD", "2020.1", "ZwCAD", 21, 0, "^C^C", false, 1, false, false},  // not a whole number
      {"GstarCAD 2011", "7.1", "GstarCAD", 21, 222, "^C^C", false, 1, false, false},
      {"GstarCAD 2012", "12.0", "GstarCAD", 21, 223, "^C^C", false, 1, false, false},
      {"GstarCAD2017", "3.0", "GStarCAD", 21, 0, "\x1b", false, 1, false, false},
      {"GstarCAD8 Professional", "8.0", "GStarCAD", 21, 0, "\x1b", false, 1, false, false},
      {"progeCAD 2011 Professional", "11.0", "progeCAD", 21, 210, "^C^C", true, 1, false, false},
      {"progeCAD 2013", "13.0", "progeCAD", 21, 233, "^C^C", true, 1, false, false},
      {"progeCAD 2018", "18.0", "progeCAD", 21, 237, "^C^C", false, 1, false, false},
      {"IntelliCAD (INTERsoft)", "10.1", "IntelliCAD", 21, 260, "^C^C", true, 1, false, false},
      {"IntelliCAD (INTERsoft)", "9.2", "IntelliCAD", 21, 260, "^C^C", true, 1, false, false},
      {"nanoCAD x64", "5.1", "IntelliCAD", 21, 250, "^C^C", false, 1, false, false},
      {"Some CAD", "1.0", "IntelliCAD", 21, 0, "^C^C", true, 1, false, false},
  };
  // The record is rebuilt for each case, so no case sees fields changed by the one before.
  for (const ProductCase& c : cases) {
    // This default (IntelliCAD, 21, code 0, "^C^C", newer engine, base 1) is what an unknown name
    // such as "Some CAD" keeps.
    IntelliCadProduct product{"IntelliCAD", 21, 0, "^C^C", true, 1};
    IdentifyIntelliCadProduct(c.name, c.version, product);
    const std::string label = std::string(c.name) + " / " + c.version;
    EXPECT_EQ(product.cadName, c.cadName) << label;
    EXPECT_EQ(product.platform, c.platform) << label;
    EXPECT_EQ(product.versionCode, c.versionCode) << label;
    EXPECT_EQ(product.cancelPrefix, c.cancelPrefix) << label;
    EXPECT_EQ(product.modernEngine, c.modernEngine) << label;
    EXPECT_EQ(product.collectionBase, c.collectionBase) << label;
    EXPECT_EQ(product.vbaOff, c.vbaOff) << label;
    EXPECT_EQ(product.useDxfOn, c.useDxfOn) << label;
  }
}

// A record already named Ares keeps its name and code 0 even when the application calls itself
// ZWCAD. Its cancel prefix is still emptied, and the newer engine is switched on.
TEST(IntelliCadProducts, AresKeepsItsNameWhateverTheApplicationSays) {
  IntelliCadProduct product{"Ares", 21, 0, "^C^C", false, 1};
  IdentifyIntelliCadProduct("ZWCAD", "2009.1", product);
  EXPECT_EQ(product.cadName, "Ares");
  EXPECT_EQ(product.cancelPrefix, "");
  EXPECT_TRUE(product.modernEngine);
  EXPECT_EQ(product.versionCode, 0);
  EXPECT_EQ(product.collectionBase, 1);
}

}  // namespace
}  // namespace velmora::cadlink
