#include "CorvelleUI/Channels/ChannelFollowUps.h"

#include "Support/Text.h"

namespace CorvelleUI::ChannelFollowUps {

std::string subjectLine(std::string_view text)
{
    std::u32string points = Support::Text::codePoints(text);
    for (auto& c : points) {
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        if (control || Support::Text::isLineBreak(c) || c == 0x2028 || c == 0x2029) {
            c = U' ';
        }
    }
    return Support::Text::utf8(points);
}

ZibboCore::EmailDraft memberFollowUpDraft(const TaskPersonGroup& group, const std::string& channelName)
{
    std::string body;
    for (const auto& task : group.tasks) {
        if (task.status == ChannelsKit::ChannelTaskStatus::done) {
            continue;
        }
        if (!body.empty()) {
            body += "\n";
        }
        body += "- " + task.title;
        if (task.dueDate && !task.dueDate->empty()) {
            body += " — due " + *task.dueDate;
        }
    }
    ZibboCore::EmailDraft draft;
    draft.id = "channel-followup:member:" + group.member.userID;
    if (group.member.email) {
        draft.to = { *group.member.email };
    }
    draft.subject = "Follow-up: " + subjectLine(channelName);
    draft.body = body;
    return draft;
}

ZibboCore::EmailDraft taskFollowUpDraft(const ChannelsKit::ChannelTask& task,
    const std::function<std::optional<ChannelMemberDisplay>(const std::optional<std::string>&)>& memberDisplay)
{
    ZibboCore::EmailDraft draft;
    draft.id = "channel-followup:task:" + task.id;
    if (const auto assignee = memberDisplay ? memberDisplay(task.assigneeID) : std::nullopt;
        assignee && assignee->email) {
        draft.to = { *assignee->email };
    }
    draft.body = Support::Text::trimmed(task.description.value_or(std::string()));
    if (task.dueDate && !task.dueDate->empty()) {
        draft.body += "\n\nDue: " + *task.dueDate;
    }
    draft.subject = "Follow-up: " + subjectLine(task.title);
    return draft;
}

} // namespace CorvelleUI::ChannelFollowUps
