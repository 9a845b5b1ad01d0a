#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <string>
#include <vector>

#include "CorvelleUI/Channels/Agenda/AgendaServices.h"

namespace CorvelleUI {

class ChannelAgendaViewModel;

// The meeting editor's contacts section: the Google contacts read page by page once the search
// field is first focused, the query typed into it and the few contacts it suggests as outside
// invitees. Owned by its agenda, which holds the draft the suggestions leave out and the provider
// it reads from; every change is announced as the agenda's `changed`. UI thread; the pages are
// read on the agenda's executor.
class AgendaContactSearch final : public QObject {
    Q_OBJECT
    // Each suggestion: name (may be empty), email, key.
    Q_PROPERTY(QVariantList suggestions READ suggestionList NOTIFY changed)
    Q_PROPERTY(bool showsNoMatches READ showsNoMatches NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString query READ queryText WRITE setQueryText NOTIFY changed)

public:
    AgendaContactSearch(
        ChannelAgendaViewModel& agenda, std::vector<AgendaContact> contacts, std::optional<std::string> pageToken);

    const std::vector<AgendaContact>& contacts() const { return contacts_; }
    const std::optional<std::string>& nextPageToken() const { return nextPageToken_; }
    bool isLoading() const { return isLoading_; }
    const std::string& query() const { return query_; }
    bool hasLoaded() const { return hasLoaded_; }
    // At most eight contacts matching the query, without those already invited or in the channel.
    std::vector<AgendaContact> suggestions() const;
    // "No matches." for a query of two characters or more once the contacts were read.
    bool showsNoMatches() const;
    void setQuery(std::string query);
    // The draft closed: the next one starts with an empty search.
    void clearQuery() { query_.clear(); }

    // The first page, once, when Google is connected.
    Q_INVOKABLE void loadIfNeeded();
    Q_INVOKABLE void loadMore();
    // A suggestion's e-mail joins the draft's attendees.
    Q_INVOKABLE void add(const QString& email);

Q_SIGNALS:
    void changed();

private:
    using Page = std::pair<AgendaContactsProviding::Contacts, std::optional<std::string>>;
    QVariantList suggestionList() const;
    bool hasMore() const { return nextPageToken_.has_value(); }
    QString queryText() const { return QString::fromStdString(query_); }
    void setQueryText(const QString& text) { setQuery(text.toStdString()); }
    // Reads one page; the first (no token) marks the contacts as read.
    void loadPage(const std::optional<std::string>& token);

    ChannelAgendaViewModel& agenda_;
    std::vector<AgendaContact> contacts_;
    std::optional<std::string> nextPageToken_;
    bool isLoading_ = false;
    std::string query_;
    bool hasLoaded_ = false;
};

} // namespace CorvelleUI
