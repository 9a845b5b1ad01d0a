#pragma once

#include <QObject>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "ChannelsKit/ChannelRows.h"

namespace CorvelleUI {

class ChannelPageViewModel;

// The task board's three column composers: each column's title, assignee, due date and error,
// and the add that sends them. Made by the page's tasks tab; belongs to the page. UI thread.
class ChannelTaskComposers final : public QObject {
    Q_OBJECT

public:
    explicit ChannelTaskComposers(ChannelPageViewModel& page);

    std::string draftTitle(ChannelsKit::ChannelTaskStatus column) const;
    void setDraftTitle(ChannelsKit::ChannelTaskStatus column, std::string title);
    // The chosen assignee; the user when they are the only member; else none.
    std::optional<std::string> assignee(ChannelsKit::ChannelTaskStatus column) const;
    void setAssignee(ChannelsKit::ChannelTaskStatus column, std::string userID);
    std::optional<std::string> dueDate(ChannelsKit::ChannelTaskStatus column) const;
    void setDueDate(ChannelsKit::ChannelTaskStatus column, std::optional<std::string> dueDate);
    std::optional<std::string> error(ChannelsKit::ChannelTaskStatus column) const;
    // Adds the column's task; the column is cleared once it is stored.
    void create(ChannelsKit::ChannelTaskStatus column);

Q_SIGNALS:
    void changed();

private:
    ChannelPageViewModel& page_;
    // Keyed by the column's status text.
    std::map<std::string, std::string> drafts_;
    std::map<std::string, std::string> assignees_;
    std::map<std::string, std::string> dueDates_;
    std::map<std::string, std::string> errors_;
    // The columns whose add is on its way: another add there waits for its answer.
    std::set<std::string> adding_;
};

} // namespace CorvelleUI
