#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "ZibboCore/ActionDrafts.h"

namespace CorvelleUI {

// One column of the by-person task layout.
struct TaskPersonGroup {
    ChannelMemberDisplay member;
    std::vector<ChannelsKit::ChannelTask> tasks;

    const std::string& id() const { return member.userID; }
    bool operator==(const TaskPersonGroup&) const = default;
};

// The follow-up e-mails of the tasks tab. Pure; any thread.
namespace ChannelFollowUps {

// A subject line made of other people's text (a channel's name, a task's title): every line
// break and control character becomes a space, so the text stays one line of the header.
std::string subjectLine(std::string_view text);
// To the member, listing their open tasks ("- title — due yyyy-MM-dd"), about the channel.
ZibboCore::EmailDraft memberFollowUpDraft(const TaskPersonGroup& group, const std::string& channelName);
// To the task's assignee when their address is known, with the description and the due date.
ZibboCore::EmailDraft taskFollowUpDraft(const ChannelsKit::ChannelTask& task,
    const std::function<std::optional<ChannelMemberDisplay>(const std::optional<std::string>&)>& memberDisplay);

} // namespace ChannelFollowUps

} // namespace CorvelleUI
