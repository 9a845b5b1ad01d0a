#include "CorvelleUI/Channels/Agenda/AgendaServices.h"

#include "Support/Text.h"

namespace CorvelleUI {

std::string AgendaContact::id() const
{
    return Support::Text::lowercased(email);
}

namespace ContactSearchFilter {

std::vector<AgendaContact> filter(const std::vector<AgendaContact>& contacts, std::string_view query)
{
    const auto trimmed = Support::Text::trimmed(query);
    if (Support::Text::graphemeCount(trimmed) < 2) {
        return {};
    }
    const auto needle = Support::Text::caseFolded(trimmed);
    const auto contains = [&](const std::string& text) {
        return Support::Text::caseFolded(text).find(needle) != std::string::npos;
    };
    std::vector<AgendaContact> kept;
    for (const auto& contact : contacts) {
        if (contains(contact.email) || (contact.name && contains(*contact.name))) {
            kept.push_back(contact);
        }
    }
    return kept;
}

} // namespace ContactSearchFilter

} // namespace CorvelleUI
