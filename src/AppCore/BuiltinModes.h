#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Mode.h"

// The eight dictation modes every installation has, the suggested mapping of well-known
// applications to them, and the test that tells a built-in mode id from a user's. The modes
// are constants of the program, never stored. Each value is built once, on first use from
// any thread, and handed out as a copy.
namespace AppCore::BuiltinModes {

// Verbatim, Clean-up, Email, Slack / Message, Commit message, Prompt for AI, Doc / PRD,
// Meeting summary, in that order. All have scope `system`, no default tone and an empty
// `appMapping`.
std::vector<Mode> all();
Mode instant();
Mode cleanup();
Mode email();
Mode slack();
Mode commit();
Mode prompt();
Mode doc();
Mode meeting();

inline constexpr std::string_view idPrefix = "builtin.";

// True when `id` begins with "builtin." (case-sensitive), whether or not a built-in mode has
// that id.
bool isBuiltinID(std::string_view id);

// A copy of the first built-in mode whose id equals `id` (canonical equivalence,
// case-sensitive); absent when none does.
std::optional<Mode> mode(std::string_view id);

// Application identifier -> built-in mode id: every identifier of each known application that
// has a suggested mode (KnownApplications), the other platform's bundle identifiers and the
// Linux identifiers (desktop-entry ids, Flatpak ids, WM_CLASS classes) of the same application
// alike; every terminal is suggested "builtin.commit". No application is suggested Verbatim or
// Clean-up.
std::map<std::string, std::string> defaultAppMappings();

} // namespace AppCore::BuiltinModes
