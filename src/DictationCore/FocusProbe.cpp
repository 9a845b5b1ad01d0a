#include "DictationCore/FocusProbe.h"

#include <algorithm>
#include <cctype>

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

bool isPasswordRole(const std::optional<std::string>& role)
{
    if (!role) {
        return false;
    }
    if (*role == secureSubrole) {
        return true;
    }
    std::string lower = *role;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == passwordTextRole;
}

bool isPasswordField(const std::optional<std::string>& role, const std::optional<std::string>& subrole)
{
    return isPasswordRole(role) || isPasswordRole(subrole);
}

bool isGenericContainer(const std::optional<std::string>& role)
{
    static const std::set<std::string> containers { "AXGroup", "AXFrame", "AXWindow", "AXFiller", "AXApplication",
        "AXDrawingArea", "AXCanvas", "AXUnknown", "AXInvalid", "AXRootPane", "AXLayeredPane", "AXGlassPane",
        "AXInternalFrame", "AXScrollPane", "AXSplitPane", "AXViewport", "AXRedundantObject" };
    return !role || containers.contains(*role);
}

} // namespace DictationCore::FocusProbe
