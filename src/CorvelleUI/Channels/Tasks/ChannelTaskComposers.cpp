#include "CorvelleUI/Channels/Tasks/ChannelTaskComposers.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::ChannelTask;
using ChannelsKit::ChannelTaskStatus;

namespace {

std::string channelTaskComposerKey(ChannelTaskStatus column)
{
    return std::string(ChannelsKit::toString(column));
}

std::optional<std::string> channelTaskComposerEntry(const std::map<std::string, std::string>& map, ChannelTaskStatus column)
{
    const auto found = map.find(channelTaskComposerKey(column));
    return found == map.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

ChannelTaskComposers::ChannelTaskComposers(ChannelPageViewModel& page)
    : QObject(&page)
    , page_(page)
{
}

std::string ChannelTaskComposers::draftTitle(ChannelTaskStatus column) const
{
    return channelTaskComposerEntry(drafts_, column).value_or(std::string());
}

void ChannelTaskComposers::setDraftTitle(ChannelTaskStatus column, std::string title)
{
    drafts_[channelTaskComposerKey(column)] = std::move(title);
    Q_EMIT changed();
}

std::optional<std::string> ChannelTaskComposers::assignee(ChannelTaskStatus column) const
{
    if (auto chosen = channelTaskComposerEntry(assignees_, column); chosen && !chosen->empty()) {
        return chosen;
    }
    // Alone in the channel, the task is the user's own.
    const auto& context = page_.context();
    if (context.members().size() == 1 && context.identity()) {
        return context.identity()->userID;
    }
    return std::nullopt;
}

void ChannelTaskComposers::setAssignee(ChannelTaskStatus column, std::string userID)
{
    assignees_[channelTaskComposerKey(column)] = std::move(userID);
    errors_.erase(channelTaskComposerKey(column));
    Q_EMIT changed();
}

std::optional<std::string> ChannelTaskComposers::dueDate(ChannelTaskStatus column) const
{
    return channelTaskComposerEntry(dueDates_, column);
}

void ChannelTaskComposers::setDueDate(ChannelTaskStatus column, std::optional<std::string> dueDate)
{
    if (dueDate) {
        dueDates_[channelTaskComposerKey(column)] = std::move(*dueDate);
    } else {
        dueDates_.erase(channelTaskComposerKey(column));
    }
    Q_EMIT changed();
}

std::optional<std::string> ChannelTaskComposers::error(ChannelTaskStatus column) const
{
    return channelTaskComposerEntry(errors_, column);
}

void ChannelTaskComposers::create(ChannelTaskStatus column)
{
    const auto& context = page_.context();
    if (!context.service()) {
        return;
    }
    const auto title = Support::Text::trimmed(draftTitle(column));
    if (title.empty()) {
        return;
    }
    const auto key = channelTaskComposerKey(column);
    // Return pressed again before the answer adds nothing twice.
    if (adding_.count(key) > 0) {
        return;
    }
    const auto chosen = assignee(column);
    if (!chosen) {
        errors_[key] = ChannelPageCopy::pickAssignee;
        Q_EMIT changed();
        return;
    }
    page_.tasks().setTaskError(std::nullopt);
    adding_.insert(key);
    const auto& tasks = page_.tasks().list();
    const auto position = static_cast<std::int64_t>(
        std::count_if(tasks.begin(), tasks.end(), [&](const ChannelTask& task) { return task.status == column; }));
    const Support::AsyncFlow flow(context.runtime().executor, context.runtime().mainQueue);
    flow.attempt(
        page_.weak_from_this(),
        [service = context.service(), channelID = context.channel().id, title, column, assignee = chosen, position,
            dueDate = dueDate(column)](std::stop_token stop) {
            return service->createTaskWithOrigin(channelID, title, column, std::nullopt, assignee, position,
                std::nullopt, std::nullopt, std::nullopt, dueDate, stop);
        },
        [this, key](ChannelPageViewModel&, const ChannelTask& created) {
            adding_.erase(key);
            // The feed's copy of the new row may have come first.
            page_.tasks().handleTaskChange(created, false);
            drafts_[key] = "";
            assignees_.erase(key);
            dueDates_.erase(key);
            errors_.erase(key);
            Q_EMIT changed();
        },
        [this, key](ChannelPageViewModel&, const std::exception& failure) {
            adding_.erase(key);
            // The column keeps its draft, assignee and date for another try.
            page_.tasks().setTaskError(channelFailureText(failure));
        });
}

} // namespace CorvelleUI
