#pragma once

#include "Tamb/Languages/LanguageManagerClass.h"

class QObject;

namespace Tamb {

enum TApplyLanguageOption : unsigned {
    ApplyLanguageSelfOnly = 0,
    // Also every object the component owns (its QObject children: child
    // widgets, actions, menus), at any depth.
    ApplyLanguageIncludeChildren = 1u << 0,
};

// Replaces placeholders "[[page@key]]" in the texts of `component`: every
// writable QString property, declared (text, title, windowTitle, toolTip,
// placeholderText, accessibleName, ...) or dynamic, whose whole value is a
// placeholder gets manager.S(key, page). Texts with anything before "[[" or
// after "]]", and placeholders without "@", are left as they are. Works on the
// meta-object system only, so it needs no widget classes.
// Returns the number of texts replaced.
int ApplyLanguageToComponent(QObject* component, TLanguageManagerClass& manager, unsigned options);

} // namespace Tamb
