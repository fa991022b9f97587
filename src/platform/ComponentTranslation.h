#pragma once
// Applying a language file's "Translations" to a window: dialogs are Qt object
// trees; a path names a top-level object, then objects below it (at any depth)
// by objectName, then a Qt property; names match ignoring letter case.
#include <functional>
#include <string>
#include <vector>

#include "common/Language.h"

class QObject;

namespace velmora {

// Called before each property is set; may change the new value.
using TranslateHandler = std::function<void(QObject* component, const std::string& property,
                                            const std::string& oldValue, std::string& newValue)>;

// Applies the language's translation entries to the objects below `topLevel`
// (the first name of a path is matched among them), between the language's
// OnBeforeTranslation and OnAfterTranslation. A list property takes a value
// split at the language's Separator. Returns the paths whose value could not
// be applied (an integer property given a text that is not a whole number);
// they are skipped.
std::vector<std::string> TranslateComponents(TLanguage& language,
                                             const std::vector<QObject*>& topLevel,
                                             const TranslateHandler& onTranslate = {});

}  // namespace velmora
