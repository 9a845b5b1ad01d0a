#include "DictationCore/FocusProbe.h"

namespace DictationCore::FocusProbe {

const std::set<std::string>& textRoles()
{
    static const std::set<std::string> roles { "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField" };
    return roles;
}

bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole, bool valueSettable)
{
    if (role && textRoles().contains(*role)) {
        return true;
    }
    if (subrole && *subrole == secureSubrole) {
        return true;
    }
    if (role && *role == webAreaRole) {
        return false;
    }
    return valueSettable;
}

bool isTextTarget(const std::optional<std::string>& role, const std::optional<std::string>& subrole, bool valueSettable,
    bool insideWebArea)
{
    return (role && textRoles().contains(*role)) || (subrole && *subrole == secureSubrole) || valueSettable
        || insideWebArea;
}

bool isGenericContainer(const std::optional<std::string>& role)
{
    static const std::set<std::string> containers { "AXGroup", "AXFrame", "AXWindow", "AXFiller", "AXApplication",
        "AXDrawingArea", "AXCanvas", "AXUnknown", "AXInvalid", "AXRootPane", "AXLayeredPane", "AXGlassPane",
        "AXInternalFrame", "AXScrollPane", "AXSplitPane", "AXViewport", "AXRedundantObject" };
    return !role || containers.contains(*role);
}

} // namespace DictationCore::FocusProbe
