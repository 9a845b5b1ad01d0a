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
// The AT-SPI name of a password field's role (ATSPI_ROLE_PASSWORD_TEXT); in dictation's own
// vocabulary such a field is an "AXTextField" with the secure subrole.
inline constexpr const char* passwordTextRole = "password text";

// "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField".
const std::set<std::string>& textRoles();

// Whether the element takes typed or inserted text: a text role or a secure field always does, a
// web area never does, anything else when its value is settable.
bool isTypable(const std::optional<std::string>& role, const std::optional<std::string>& subrole, bool valueSettable);

// Whether the element is a target for a paste: like isTypable, but a web area with a settable
// value, and anything inside a web area, count too.
bool isTextTarget(const std::optional<std::string>& role, const std::optional<std::string>& subrole, bool valueSettable,
    bool insideWebArea);

// Whether a role names a password field: the AT-SPI role "password text" (as AT-SPI spells it,
// any case) or the secure subrole. Text typed into such a field goes in as keys only (never by
// the clipboard) and is never kept anywhere.
bool isPasswordRole(const std::optional<std::string>& role);
// Whether the element is a password field, by its role or its subrole.
bool isPasswordField(const std::optional<std::string>& role, const std::optional<std::string>& subrole);

// Whether the role is only a container of a window's content (a panel, a frame, a drawing area
// an application draws its own text into, or a role that cannot be read): an application that
// shows no more than that keeps its text field to itself, and text can reach it only as keys.
bool isGenericContainer(const std::optional<std::string>& role);

} // namespace FocusProbe

} // namespace DictationCore
