#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Support/UserDefaults.h"

namespace CorvelleUI {

// The user's own e-mail address in the user defaults ("zibbo.user.email"). A write stores the
// address without the spaces and tabs around it; `stored` gives what the file holds, unchanged.
// Every use of the address by the program goes through `address`, which also drops line breaks
// and white space anywhere around it, so a stored line break never reaches a mail header or a
// request. Any thread.
struct UserEmailStore {
    static constexpr std::string_view key = "zibbo.user.email";

    std::shared_ptr<Support::UserDefaults> defaults;

    // The stored text; empty when nothing (or something other than a string) is stored.
    std::string stored() const;
    // The stored address without leading or trailing white space or line breaks.
    std::string address() const;
    // False without defaults, or when the file could not be written (the value read stays the
    // old one then).
    bool write(std::string_view address) const;
};

} // namespace CorvelleUI
