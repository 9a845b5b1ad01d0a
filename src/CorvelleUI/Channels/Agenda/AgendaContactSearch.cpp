// The contacts the meeting editor offers as outside invitees: read page by page, searched and
// handed to the draft.

#include "CorvelleUI/Channels/Agenda/AgendaContactSearch.h"

#include <set>
#include <utility>

#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

AgendaContactSearch::AgendaContactSearch(
    ChannelAgendaViewModel& agenda, std::vector<AgendaContact> contacts, std::optional<std::string> pageToken)
    : agenda_(agenda)
    , contacts_(std::move(contacts))
    , nextPageToken_(std::move(pageToken))
    , hasLoaded_(!contacts_.empty())
{
    connect(&agenda_, &ChannelAgendaViewModel::changed, this, &AgendaContactSearch::changed);
}

void AgendaContactSearch::loadIfNeeded()
{
    if (!agenda_.googleConnected() || hasLoaded_) {
        return;
    }
    loadPage(std::nullopt);
}

void AgendaContactSearch::loadMore()
{
    if (!nextPageToken_) {
        return;
    }
    loadPage(nextPageToken_);
}

void AgendaContactSearch::loadPage(const std::optional<std::string>& token)
{
    const auto& provider = agenda_.contactsProvider;
    if (!provider || !provider->loadContacts || isLoading_) {
        return;
    }
    isLoading_ = true;
    Q_EMIT agenda_.changed();
    agenda_.flow().run([load = provider->loadContacts, token](
                           std::stop_token stop) { return Support::attempt([&] { return load(token, stop); }); },
        [agenda = agenda_.shared_from_this(), first = !token](Support::Outcome<Page> page) {
            auto& self = *agenda->contactSearch();
            self.isLoading_ = false;
            if (page.ok()) {
                self.contacts_ = page.value->first ? *page.value->first : std::vector<AgendaContact> {};
                self.nextPageToken_ = page.value->second;
                if (first) {
                    self.hasLoaded_ = true;
                }
            }
            Q_EMIT agenda->changed();
        });
}

void AgendaContactSearch::setQuery(std::string query)
{
    if (query == query_) {
        return;
    }
    query_ = std::move(query);
    Q_EMIT agenda_.changed();
}

std::vector<AgendaContact> AgendaContactSearch::suggestions() const
{
    std::set<std::string> taken;
    if (const auto& draft = agenda_.editor()->draft()) {
        for (const auto& entry : draft->attendees) {
            taken.insert(Support::Text::lowercased(entry));
        }
    }
    for (const auto& member : agenda_.members()) {
        if (member.email) {
            taken.insert(Support::Text::lowercased(*member.email));
        }
    }
    std::vector<AgendaContact> kept;
    for (auto& contact : ContactSearchFilter::filter(contacts_, query_)) {
        if (!taken.contains(Support::Text::lowercased(contact.email))) {
            kept.push_back(std::move(contact));
            if (kept.size() == 8) {
                break;
            }
        }
    }
    return kept;
}

bool AgendaContactSearch::showsNoMatches() const
{
    return hasLoaded_ && suggestions().empty() && Support::Text::graphemeCount(Support::Text::trimmed(query_)) > 1;
}

void AgendaContactSearch::add(const QString& email)
{
    agenda_.attendees()->addEmail(email.toStdString());
}

QVariantList AgendaContactSearch::suggestionList() const
{
    QVariantList list;
    for (const auto& contact : suggestions()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("name"), QString::fromStdString(contact.name.value_or(std::string())));
        entry.insert(QStringLiteral("email"), QString::fromStdString(contact.email));
        entry.insert(QStringLiteral("key"), QString::fromStdString(contact.id()));
        list.append(entry);
    }
    return list;
}

} // namespace CorvelleUI
