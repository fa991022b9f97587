/*
 * Loads and saves the link's settings as registry text values. Each platform and version has its
 * own key, and a main key holds the values all platforms share. Loading reads the machine root
 * first and the user root second, so a value the user set overrides the machine's. Saving writes
 * every value to both roots. A platform's key gets only the fields its key name covers, and the
 * main key always gets the shared ones.
 */
#include "cadlink/LinkSettings.h"

#include <functional>
#include <vector>

#include "cadlink/Platforms.h"
#include "common/Registry.h"

namespace velmora::cadlink {

namespace {

// The subKey is appended right after the trailing backslash, so it needs no separator of its own.
constexpr char kZelmatKey[] = "SOFTWARE\\Zelmat\\";
// The count of dcPlatform1 to dcPlatform8 values; `preferred` must have room for at least this
// many.
constexpr int kPreferredCount = 8;

// Reads one root; false when an integer value did not parse, which ends the
// reading (of this root and the next).
class RootReader {
 public:
  RootReader(RegistryRoot root, std::string key) : root_(root), key_(std::move(key)) {}
  void SetKey(std::string key) { key_ = std::move(key); }

  // A missing or empty value keeps the default. A number is true when non-zero, so "2" gives true.
  // "true" and "false" match in any case, and any other text such as "yes" leaves the value
  // unchanged. Because of this, Bool never ends the reading.
  bool Bool(const char* name, bool& value) {
    const QString text = Read(name);
    if (text.isEmpty()) return true;
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) value = number != 0;
    else if (text.compare(u"true", Qt::CaseInsensitive) == 0) value = true;
    else if (text.compare(u"false", Qt::CaseInsensitive) == 0) value = false;
    return true;
  }
  // This is the only reader that can fail: text such as "abc" returns false and leaves the value
  // unchanged.
  bool Int(const std::string& name, int& value) {
    const QString text = Read(name);
    if (text.isEmpty()) return true;
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber) return false;
    value = number;
    return true;
  }
  // An empty registry value cannot clear a text set by an earlier root or by the defaults.
  bool Text(const char* name, QString& value) {
    const QString text = Read(name);
    if (!text.isEmpty()) value = text;
    return true;
  }

 private:
  // Trimmed, so " 1 " parses as a number, and a value of only spaces counts as missing.
  QString Read(const std::string& name) {
    return QString::fromStdString(ReadRegistryString(root_, key_, name)).trimmed();
  }
  RegistryRoot root_;
  std::string key_;
};

void Write(const std::string& key, const std::string& name, const QString& text) {
  // Both roots; the machine's needs rights the user may not have: ignored.
  WriteRegistryString(RegistryRoot::LocalMachine, key, name, text.toStdString());
  WriteRegistryString(RegistryRoot::CurrentUser, key, name, text.toStdString());
}

void WriteBool(const std::string& key, const std::string& name, bool value) {
  Write(key, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

// Every platform but kMicroStation7 starts with useAxAuto on.
LinkSettings DefaultLinkSettings(int platform) {
  LinkSettings settings;
  settings.useAxAuto = platform != kMicroStation7;
  return settings;
}

std::string MainKeyPath(const std::string& subKey) { return kZelmatKey + subKey; }

std::string PlatformKeyPath(int platform, int versionCode, const std::string& subKey) {
  const QString name = PlatformKeyName(platform, versionCode);
  // A platform with no key name keeps its values in the main key itself, beside the shared ones.
  return name.isEmpty() ? MainKeyPath(subKey) : MainKeyPath(subKey) + "\\" + name.toStdString();
}

LinkSettings LoadLinkSettings(int platform, int versionCode, const std::string& subKey) {
  LinkSettings s = DefaultLinkSettings(platform);
  // Machine first, then user: a later root's value replaces an earlier one's.
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    RootReader reader(root, PlatformKeyPath(platform, versionCode, subKey));
    // The && chain stops at the first failing read. Fields read before that keep what they got,
    // and the ones after keep their earlier values.
    bool ok = reader.Bool("useaxauto", s.useAxAuto) && reader.Int("dcGetComObjMode", s.getComObjMode) &&
              reader.Bool("dcUseVbaMacro", s.useVbaMacro) &&
              reader.Bool("dcPreferVbaMacro", s.preferVbaMacro) && reader.Bool("dclock", s.lock) &&
              reader.Bool("icadUseDXF", s.icadUseDxf) &&
              reader.Bool("icadTestRasterObjBug", s.icadTestRasterObjBug) &&
              reader.Bool("icadOnlyTFW", s.icadOnlyTfw) &&
              reader.Text("dcIcadClassString", s.icadClassString) &&
              reader.Bool("dcDcadEx17DisableMacros", s.dcadEx17DisableMacros);
    if (ok) {
      // The shared values come from the main key, whatever the platform.
      reader.SetKey(MainKeyPath(subKey));
      ok = reader.Bool("dcUseAutoSettings", s.useAutoSettings) &&
           reader.Bool("dcAutoDetectPlatform", s.autoDetectPlatform);
      for (int i = 0; ok && i < kPreferredCount; ++i)
        ok = reader.Int("dcPlatform" + std::to_string(i + 1), s.preferred[static_cast<size_t>(i)]);
    }
    if (!ok) break;  // the rest keep their defaults; the user's root is not read
  }
  // Applied after both roots are read, so no stored value can turn useAxAuto off for this platform
  // and version.
  if (platform == kMicroStation8 && versionCode == kMicroStationXmVersion) s.useAxAuto = true;
  return s;
}

void SaveLinkSettings(const LinkSettings& s, int platform, int versionCode,
                      const std::string& subKey) {
  const std::string key = PlatformKeyPath(platform, versionCode, subKey);
  const QString keyName = PlatformKeyName(platform, versionCode);
  // Written for every platform, before the key name picks the rest.
  WriteBool(key, "dclock", s.lock);
  const auto comObjMode = [&] { Write(key, "dcGetComObjMode", QString::number(s.getComObjMode)); };
  const auto vba = [&] {
    WriteBool(key, "dcUseVbaMacro", s.useVbaMacro);
    WriteBool(key, "dcPreferVbaMacro", s.preferVbaMacro);
  };
  // A key name not listed here gets nothing beyond dclock and the main key's values.
  if (keyName == u"USTN7") {
    WriteBool(key, "useaxauto", s.useAxAuto);
    comObjMode();
  } else if (keyName == u"USTN") {
    WriteBool(key, "useaxauto", s.useAxAuto);
    vba();
    comObjMode();
  } else if (keyName == u"USTNXM") {
    vba();
    comObjMode();
  } else if (keyName == u"ACAD") {
    WriteBool(key, "useaxauto", s.useAxAuto);
    vba();
  } else if (keyName == u"ICAD") {
    WriteBool(key, "icadUseDXF", s.icadUseDxf);
    WriteBool(key, "icadTestRasterObjBug", s.icadTestRasterObjBug);
    WriteBool(key, "icadOnlyTFW", s.icadOnlyTfw);
    Write(key, "dcIcadClassString", s.icadClassString);
  } else if (keyName == u"DCAD") {
    WriteBool(key, "dcDcadEx17DisableMacros", s.dcadEx17DisableMacros);
  }
  // The shared values are written whatever the platform's key name.
  const std::string main = MainKeyPath(subKey);
  WriteBool(main, "dcUseAutoSettings", s.useAutoSettings);
  WriteBool(main, "dcAutoDetectPlatform", s.autoDetectPlatform);
  for (int i = 0; i < kPreferredCount; ++i)
    Write(main, "dcPlatform" + std::to_string(i + 1),
          QString::number(s.preferred[static_cast<size_t>(i)]));
}

}  // namespace velmora::cadlink
