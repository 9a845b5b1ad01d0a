#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Mode.h"

// Which dictation mode a take uses. Pure and stateless; never fails: when no rule applies
// the take gets the built-in Clean-up.
namespace AppCore::ModeResolver {

// `bundleID` is the identifier of the application that will receive the text (absent when
// the caller has none); `overrideID` the session's override (absent for the automatic
// choice); `mappings` (application identifier -> mode id) and `userModes` come from the
// mode catalogue.
//
// A present override decides alone: the mode it names, else Clean-up, without consulting
// the application. Otherwise the application's mapping, when it names a mode; otherwise
// Clean-up. Ids are looked up among the built-in modes first, then among `userModes` in
// list order. The user modes' own `appMapping` is not read.
Mode resolve(const std::optional<std::string>& bundleID, const std::optional<std::string>& overrideID,
    const std::map<std::string, std::string>& mappings, const std::vector<Mode>& userModes);

} // namespace AppCore::ModeResolver
