#pragma once

#include <string>

namespace CorvelleUI {

// The call prompt's texts, built from the names as they are.
namespace CallPromptCopy {

// The companion's name upper-cased, then " NOTICED".
std::string kicker(const std::string& ghostName);
// "You're in a <app> call"
std::string title(const std::string& appName);
// "Want a recap? <name> records both sides — no bot joins."
std::string subtitle(const std::string& ghostName);
// "Don't ask for <app>"
std::string dontAsk(const std::string& appName);

inline constexpr const char* record = "Record";
inline constexpr const char* recordAccessibleName = "Record this call";
inline constexpr const char* notNow = "Not now";

} // namespace CallPromptCopy

} // namespace CorvelleUI
