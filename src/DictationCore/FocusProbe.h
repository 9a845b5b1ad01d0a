#pragma once

#include <optional>
#include <set>
#include <string>

namespace DictationCore {

// Classifies another application's focused element from its accessibility role, subrole and
// whether its value is settable (roles in DictationCore::AccessibleElement's vocabulary). Pure; may
// run on any thread.
namespace FocusProbe {

inline constexpr const char* secureSubrole = "AXSecureTextField";
inline constexpr const char* webAreaRole = "AXWebArea";

// "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField".
const std::set<std::string>& textRoles();

// Whether the element takes typed or inserted text: a text role or a secure field always does, a
// web area never does, anything else when its value is settable.
bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole, bool valueSettable);

// Whether the element is a target for a paste: like isTypable, but a web area with a settable
// value, and anything inside a web area, count too.
bool isTextTarget(const std::optional<std::string>& role, const std::optional<std::string>& subrole, bool valueSettable,
    bool insideWebArea);

// Whether the role is only a container of a window's content (a panel, a frame, a drawing area
// an application draws its own text into, or a role that cannot be read): an application that
// shows no more than that keeps its text field to itself, and text can reach it only as keys.
bool isGenericContainer(const std::optional<std::string>& role);

} // namespace FocusProbe

} // namespace DictationCore
