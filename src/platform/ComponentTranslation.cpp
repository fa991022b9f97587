/*
 * Sets Qt properties from a language's translation entries. Each path is cut at dots: the first
 * name is looked up among the top-level objects, each further name breadth first below the object
 * found so far, and the last part names the property. The value is written as a string, as a
 * parsed integer, or as a list or single string split at the language's separator, depending on
 * the property's type.
 */
#include "platform/ComponentTranslation.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <charconv>

#include "common/IniFile.h"

namespace velmora {
namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // For example, "  Caption \r" gives "Caption".
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

QObject* FindByName(const std::vector<QObject*>& candidates, const std::string& name) {
  for (QObject* o : candidates)
    if (o && EqualsIgnoringCase(o->objectName().toStdString(), name)) return o;
  return nullptr;
}

// Objects below `owner` at any depth, breadth first, matched by name.
QObject* FindOwned(QObject* owner, const std::string& name) {
  // Each pass tests a whole level before going deeper, so a shallower object beats a deeper one
  // with the same name.
  std::vector<QObject*> level(owner->children().begin(), owner->children().end());
  while (!level.empty()) {
    if (QObject* found = FindByName(level, name)) return found;
    std::vector<QObject*> next;
    for (QObject* o : level) next.insert(next.end(), o->children().begin(), o->children().end());
    level = std::move(next);
  }
  return nullptr;
}

std::vector<std::string> SplitAtSeparator(const std::string& value, const std::string& sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = value.find(sep, start);
    if (at == std::string::npos) {
      const std::string last = Trim(value.substr(start));
      // A final empty part after a trailing separator is not kept.
      if (!last.empty() || parts.empty()) parts.push_back(last);
      break;
    }
    parts.push_back(Trim(value.substr(start, at - start)));
    start = at + sep.size();
  }
  return parts;
}

bool IsStringType(int typeId) { return typeId == QMetaType::QString || typeId == QMetaType::QByteArray; }

bool IsIntegerType(int typeId) {
  return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::Long ||
         typeId == QMetaType::LongLong || typeId == QMetaType::Short ||
         typeId == QMetaType::ULong || typeId == QMetaType::ULongLong;
}}  // namespace

std::vector<std::string> TranslateComponents(TLanguage& language,
                                             const std::vector<QObject*>& topLevel,
                                             const TranslateHandler& onTranslate) {
  std::vector<std::string> failed;
  if (language.OnBeforeTranslation) language.OnBeforeTranslation();
  for (TranslationEntry& entry : language.TranslationEntries()) {
    const std::string& path = entry.path;
    std::string& value = entry.value;
    // Walk the path: the first name among the top-level objects, then below.
    std::string rest = path;
    QObject* component = nullptr;
    bool first = true;
    bool lost = false;
    // For "Form.Panel.Label.Text" this finds Form, then Panel below it, then Label below Panel,
    // and leaves "Text" in rest. A path without a dot finds no object and is skipped.
    for (auto dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
      const std::string name = Trim(rest.substr(0, dot));
      rest = Trim(rest.substr(dot + 1));
      component = first ? FindByName(topLevel, name) : FindOwned(component, name);
      first = false;
      if (!component) {
        lost = true;
        break;
      }
    }
    // An empty value leaves the property as it is.
    if (lost || !component || value.empty()) continue;
    const QMetaObject* meta = component->metaObject();
    int index = -1;
    for (int i = 0; i < meta->propertyCount(); ++i)
      if (EqualsIgnoringCase(meta->property(i).name(), rest)) index = i;
    if (index < 0) continue;  // not a property of this object
    const QMetaProperty property = meta->property(index);
    if (!property.isWritable()) continue;
    // The handler gets entry.value itself, so any change it makes stays in the language's entry
    // and is the value written below.
    if (onTranslate)
      onTranslate(component, property.name(), property.read(component).toString().toStdString(),
                  value);
    const int type = property.metaType().id();
    if (IsStringType(type)) {
      property.write(component, QString::fromStdString(value));
    } else if (IsIntegerType(type)) {
      int number = 0;
      const std::string text = Trim(value);
      // Every integer type is parsed into an int. Trailing text fails the whole-match check, so
      // "12 34" goes to the failed list.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (ec != std::errc() || end != text.data() + text.size()) {
        failed.push_back(path);
        continue;
      }
      property.write(component, number);
    } else {
      const auto parts = SplitAtSeparator(value, language.Separator());
      // Two or more parts, or a string-list property, give a list; a single part on any other type
      // is written as a plain string.
      if (parts.size() >= 2 || type == QMetaType::QStringList) {
        QStringList list;
        for (const auto& p : parts) list << QString::fromStdString(p);
        property.write(component, list);
      } else {
        property.write(component, QString::fromStdString(parts.front()));
      }
    }
  }
  if (language.OnAfterTranslation) language.OnAfterTranslation();
  return failed;
}

}  // namespace velmora
