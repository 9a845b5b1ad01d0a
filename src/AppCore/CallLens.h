#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Date.h"
#include "Support/Json.h"

namespace AppCore {

// A way of reading a recorded call: instructions for the language model and an optional
// playbook the call is evaluated against. Identified by `id` (built-in ids begin with
// "lens_"); equal when all six fields are equal.
struct CallLens {
    std::string id;
    std::string name;
    std::string instructions;
    // The steps or criteria the call is evaluated against; empty when there are none.
    std::string playbook;
    bool builtin = false;
    Support::Date createdAt;

    bool operator==(const CallLens&) const = default;
};

// Keys "id", "name", "instructions", "playbook", "builtin", "createdAt", all required.
void to_json(Support::Json::json& json, const CallLens& lens);
// Throws Support::Json::DecodeError when a key is missing or a value has the wrong type.
void from_json(const Support::Json::json& json, CallLens& lens);

// The five lenses every installation has. Each value is built once, on first use from any
// thread, and handed out as a copy.
namespace BuiltinCallLenses {

// Sales call, team sync, 1:1, client discovery, interview, in that order; created 0 to 4
// seconds after 1970-01-01T00:00:00Z so that ordering by creation keeps them first.
std::vector<CallLens> all();
CallLens sales();
CallLens teamSync();
CallLens oneOnOne();
CallLens discovery();
CallLens interview();

// True when one of the five has exactly this id (canonical equivalence, case-sensitive).
// Whole ids only: a user lens whose id begins with "lens_" is not built in.
bool isBuiltin(std::string_view id);
// A copy of the built-in lens with this id; absent when none has it.
std::optional<CallLens> lens(std::string_view id);

} // namespace BuiltinCallLenses

} // namespace AppCore
