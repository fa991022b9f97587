/*
 * Reads the program's attached data of an element, or of the drawing, through late-bound
 * automation, choosing the reader by link.platform. The kMicroStation8 reader uses an element data
 * store beside the design file when one exists, and otherwise falls back to user attribute data.
 * The kAutoCad and kIntelliCad reader joins the extended-data values. A std::exception in either
 * reader gives an empty result with found false.
 */
#include "cadlink/AttachedData.h"

#include <filesystem>
#include <system_error>

#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/Platforms.h"
#include "drawing/DumpValues.h"
#include "drawing/ElementDataStore.h"
#include "drawing/XDataValues.h"

namespace velmora::cadlink {
namespace {

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

AttachedData MicroStationData(CadLink& link, Automation& a, const Variant& element, const QString& appName) {
  AttachedData data;
  const Variant designFile = a.Get(link.app, QStringLiteral("ActiveDesignFile"));
  const std::string designPath = a.Get(designFile, QStringLiteral("FullName")).ToString().toStdString();
  // The store is used only when the design file has a path and its store file exists; without an
  // element, the design file's own ID is read.
  if (!designPath.empty() && Exists(ElementDataStorePath(designPath))) {
    std::int64_t id = kDesignFileDataId;
    if (element.IsObject()) {
      const auto parsed = ParseDumpInteger(link.Exchange().HandleOfElement(element).toStdString());
      // An element handle that does not parse as an integer gives found false.
      if (!parsed) return data;
      id = *parsed;
    }
    if (auto text = ReadElementDataStore(designPath, id)) {
      data.text = std::move(*text);
      data.found = true;
    }
    return data;
  }
  // Without an element, the design file carries the attributes.
  const Variant owner = element.IsObject() ? element : designFile;
  const Variant items = a.Call(owner, QStringLiteral("GetUserAttributeData"), {appName});
  for (const Variant& value : items.ToList())
    data.text += value.ToString().toStdString();
  // found is true even when there are no items.
  data.found = true;
  return data;
}

// GetXData(appName) gives its two output arguments as [types, values].
AttachedData AutoCadData(CadLink& link, Automation& a, const Variant& element, const QString& appName) {
  AttachedData data;
  const VariantList result = a.Call(element.IsObject() ? element : link.doc, QStringLiteral("GetXData"), {appName}).ToList();
  // Any result other than the pair [types, values] counts as not found.
  if (result.size() != 2) return data;
  std::vector<std::string> values;
  for (const Variant& value : result[1].ToList()) values.push_back(value.ToString().toStdString());
  data.text = JoinXDataValues(appName.toStdString(), values);
  data.found = true;
  return data;
}

}  // namespace

AttachedData ReadXData(CadLink& link, const Variant& element, const QString& appName) {
  Automation* a = link.Services().automation;
  // Without automation, or with useAxAuto off, nothing is read.
  if (!a || !link.settings.useAxAuto) return {};
  try {
    if (link.platform == kMicroStation8) return MicroStationData(link, *a, element, appName);
    if (link.platform == kAutoCad || link.platform == kIntelliCad) return AutoCadData(link, *a, element, appName);
  } catch (const std::exception&) {
  }
  return {};
}

}  // namespace velmora::cadlink
