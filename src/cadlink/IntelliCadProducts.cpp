/*
 * Identifies which product of the IntelliCAD family is answering, from its application name and
 * version text, and adjusts the product record in place. IdentifyIntelliCadProduct handles Ares
 * itself and returns. Otherwise it upper-cases the name and hands off to one helper, chosen by the
 * first substring that matches. Each helper sets the product name, a version sub-code and the
 * product's quirks. Any field that no rule touches keeps the value the caller put in.
 */
#include "cadlink/IntelliCadProducts.h"

#include "cadlink/Platforms.h"

namespace velmora::cadlink {

namespace {

constexpr int kFirstYearOfNewZwCad = 2018;
const QString kEscape = QStringLiteral("\x1b");

// Returns true at the first part found in the text, and false for an empty list.
bool ContainsAny(const QString& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.contains(QLatin1String(part))) return true;
  return false;
}

void IdentifyZwCad(const QString& version, IntelliCadProduct& product) {
  product.cadName = QStringLiteral("ZwCAD");
  product.modernEngine = false;
  if (version.contains(u"2007.")) {
    product.versionCode = kZwCad2007;
  } else if (version.contains(u"2008.")) {
    product.versionCode = kZwCad2008;
  } else if (version.contains(u"2009.")) {
    product.versionCode = kZwCad2009;
    product.collectionBase = 0;
  } else if (ContainsAny(version, {"2010.", "2011.", "2012.", "2015."})) {
    product.versionCode = kZwCad2010;
  }
  // This runs after the year rules, so a "18." or "19." version keeps any sub-code set above and
  // only moves the platform to AutoCAD.
  if (version.startsWith(u"18.") || version.startsWith(u"19.")) {
    // ZwCAD+ speaks the AutoCAD object model.
    product.cadName = QStringLiteral("ZwCAD+");
    product.platform = kAutoCad;
    product.cancelPrefix = kEscape;
    product.vbaOff = true;
  } else if (version.contains(u"2017") || version.toInt() >= kFirstYearOfNewZwCad) {
    product.cancelPrefix = kEscape;
    product.vbaOff = true;
    product.useDxfOn = true;
    product.versionCode = kZwCad2017;
  }
}

void IdentifyGstarCad(const QString& name, const QString& version, IntelliCadProduct& product) {
  product.modernEngine = false;
  product.cadName = QStringLiteral("GstarCAD");
  if (version.startsWith(u"7.") || version.startsWith(u"12.")) {
    if (ContainsAny(name, {"2010", "2011"}))
      product.versionCode = kGstarCad2010;
    else if (name.contains(u"2012"))
      product.versionCode = kGstarCad2012;
  }
  // The name is already upper-cased by the caller, so "GstarCAD8" matches too.
  if (name.contains(u"GSTARCAD8") || (name.contains(u"201") && version.startsWith(u"3."))) {
    product.cancelPrefix = kEscape;
    product.cadName = QStringLiteral("GStarCAD");
  }
}

void IdentifyProgeCad(const QString& name, IntelliCadProduct& product) {
  product.cadName = QStringLiteral("progeCAD");
  if (ContainsAny(name, {"2010", "2011"})) {
    product.versionCode = kProgeCad2010;
  } else if (name.contains(u"2013")) {
    product.versionCode = kProgeCad2013;
  } else if (ContainsAny(name, {"2017", "2018"})) {
    product.versionCode = kProgeCad2017;
    product.modernEngine = false;
  }
}

}  // namespace

void IdentifyIntelliCadProduct(const QString& appName, const QString& version,
                               IntelliCadProduct& product) {
  // Ares is recognised from the cadName the record already holds, not from appName, and no other
  // rule runs.
  if (product.cadName == u"Ares") {
    product.cancelPrefix.clear();
    product.modernEngine = true;
    return;
  }
  const QString name = appName.toUpper();
  if (name.contains(u"ZWCAD")) {
    IdentifyZwCad(version, product);
  } else if (name.contains(u"GSTAR")) {
    IdentifyGstarCad(name, version, product);
  } else if (name.contains(u"PROGECAD")) {
    IdentifyProgeCad(name, product);
  } else if (name.contains(u"INTERSOFT")) {
    if (version.contains(u"10.")) product.modernEngine = true;
    product.versionCode = kIntersoftIcad;
  } else if (name.contains(u"CAD") && name.contains(u"NANO")) {
    product.modernEngine = false;
    product.versionCode = kNanoCad;
  }
}

}  // namespace velmora::cadlink
