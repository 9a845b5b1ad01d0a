#include "CorvelleUI/Settings/UserEmailStore.h"

namespace CorvelleUI {
namespace {

std::string_view trimmed(std::string_view text, std::string_view set)
{
    const auto first = text.find_first_not_of(set);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string UserEmailStore::stored() const
{
    if (!defaults) {
        return {};
    }
    return defaults->stringValue(std::string(key)).value_or(std::string());
}

std::string UserEmailStore::address() const
{
    return std::string(trimmed(stored(), " \t\r\n\v\f"));
}

bool UserEmailStore::write(std::string_view address) const
{
    if (!defaults) {
        return false;
    }
    const std::string name(key);
    const auto before = defaults->stringValue(name);
    if (defaults->set(name, std::string(trimmed(address, " \t")))) {
        return true;
    }
    // The defaults keep a value they could not write for the run: the old one goes back, so
    // what the program uses is what the file holds.
    if (before) {
        defaults->set(name, *before);
    } else {
        defaults->remove(name);
    }
    return false;
}

} // namespace CorvelleUI
