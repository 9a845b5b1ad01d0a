#include "CorvelleUI/Channels/ChannelTaskRules.h"

#include <algorithm>
#include <array>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::ChannelTask;
using ChannelsKit::ColumnEdit;

TaskDetailDraft TaskDetailDraft::from(const ChannelTask& task)
{
    return TaskDetailDraft { .taskID = task.id,
        .title = task.title,
        .description = task.description.value_or(std::string()),
        .assigneeID = task.assigneeID.value_or(std::string()),
        .dueDate = task.dueDate,
        .weekday = task.weekday,
        .status = task.status,
        .originRecordingID = task.originRecordingID,
        .visibilityRecordingID = task.visibilityRecordingID };
}

namespace ChannelTaskRules {

namespace {

constexpr std::array<std::string_view, 7> channelTaskRulesWeekdays = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };

bool channelTaskRulesHasDate(const ChannelTask& task)
{
    return task.dueDate && !task.dueDate->empty();
}

std::string channelTaskRulesGroupKey(const TaskPersonGroup& group)
{
    const auto& member = group.member;
    return Support::Text::lowercased(
        ChannelMentions::memberName(member.email, member.userID));
}

} // namespace

const ChannelDateFormatter& dueDateKeyFormatter()
{
    static const ChannelDateFormatter formatter("yyyy-MM-dd", Support::Calendar::current());
    return formatter;
}

const ChannelDateFormatter& dueDateLabelFormatter()
{
    static const ChannelDateFormatter formatter("MMM d", Support::Calendar::current());
    return formatter;
}

std::string dueDateKey(Support::Date date)
{
    return dueDateKeyFormatter().format(date);
}

std::optional<std::string> dueDateLabel(const std::optional<std::string>& key)
{
    if (!key || key->empty()) {
        return std::nullopt;
    }
    const auto date = dueDateKeyFormatter().parse(*key);
    return date ? std::optional(dueDateLabelFormatter().format(*date)) : std::nullopt;
}

std::optional<std::string> weekdayLabel(std::optional<std::int64_t> weekday)
{
    if (!weekday || *weekday < 0 || *weekday > 6) {
        return std::nullopt;
    }
    return std::string(channelTaskRulesWeekdays[static_cast<std::size_t>(*weekday)]);
}

bool isOverdue(const ChannelTask& task, std::string_view todayKey)
{
    if (!channelTaskRulesHasDate(task) || task.status == ChannelsKit::ChannelTaskStatus::done
        || *task.dueDate == todayKey) {
        return false;
    }
    return *task.dueDate < todayKey;
}

TaskDateChip dateChip(const std::optional<std::string>& dueDate, std::optional<std::int64_t> weekday)
{
    if (auto label = dueDateLabel(dueDate)) {
        return TaskDateChip::date(std::move(*label));
    }
    if (auto label = weekdayLabel(weekday)) {
        return TaskDateChip::weekday(std::move(*label));
    }
    return TaskDateChip::hidden();
}

std::pair<ChannelsKit::TaskPatch, bool> taskDetailPatch(const TaskDetailDraft& draft, const ChannelTask& task)
{
    ChannelsKit::TaskPatch patch;
    bool changed = false;
    const auto title = Support::Text::trimmed(draft.title);
    if (!title.empty() && title != task.title) {
        patch.title = title;
        changed = true;
    }
    if (draft.description != task.description.value_or(std::string())) {
        patch.description = draft.description;
        changed = true;
    }
    if (!draft.assigneeID.empty() && draft.assigneeID != task.assigneeID.value_or(std::string())) {
        patch.assigneeID = draft.assigneeID;
        changed = true;
    }
    if (draft.dueDate != task.dueDate) {
        patch.dueDate = draft.dueDate ? ColumnEdit<std::string>::set(*draft.dueDate) : ColumnEdit<std::string>::clear();
        changed = true;
    }
    if (draft.weekday != task.weekday) {
        patch.weekday
            = draft.weekday ? ColumnEdit<std::int64_t>::set(*draft.weekday) : ColumnEdit<std::int64_t>::clear();
        changed = true;
    }
    const bool sameStatus = draft.status == task.status;
    if (!sameStatus) {
        patch.status = draft.status;
    }
    return { patch, sameStatus && !changed };
}

bool boardTaskOrder(const ChannelTask& a, const ChannelTask& b)
{
    const bool aDated = channelTaskRulesHasDate(a);
    const bool bDated = channelTaskRulesHasDate(b);
    if (!aDated && !bDated) {
        return a.position < b.position;
    }
    if (aDated != bDated) {
        return aDated;
    }
    if (*a.dueDate == *b.dueDate) {
        return a.position < b.position;
    }
    return *a.dueDate < *b.dueDate;
}

std::map<std::string, std::vector<ChannelTask>> groupTasksByAssignee(const std::vector<ChannelTask>& tasks)
{
    std::map<std::string, std::vector<ChannelTask>> groups;
    for (const auto& task : tasks) {
        if (task.assigneeID) {
            groups[*task.assigneeID].push_back(task);
        }
    }
    return groups;
}

bool personTaskOrder(const ChannelTask& a, const ChannelTask& b)
{
    if (a.status != b.status) {
        return static_cast<int>(a.status) < static_cast<int>(b.status);
    }
    return a.position < b.position;
}

bool personGroupOrder(const TaskPersonGroup& a, const TaskPersonGroup& b)
{
    const auto aKey = channelTaskRulesGroupKey(a);
    const auto bKey = channelTaskRulesGroupKey(b);
    if (aKey != bKey) {
        return aKey < bKey;
    }
    return a.member.userID < b.member.userID;
}

std::vector<TaskPersonGroup> makeTaskPersonGroups(
    const std::function<std::optional<ChannelMemberDisplay>(const std::optional<std::string>&)>& memberDisplay,
    const std::map<std::string, std::vector<ChannelTask>>& byAssignee)
{
    std::vector<TaskPersonGroup> groups;
    for (const auto& [userID, tasks] : byAssignee) {
        auto member = memberDisplay(userID).value_or(ChannelMemberDisplay { userID, std::nullopt, "member" });
        auto sorted = tasks;
        std::stable_sort(sorted.begin(), sorted.end(), personTaskOrder);
        groups.push_back(TaskPersonGroup { std::move(member), std::move(sorted) });
    }
    std::stable_sort(groups.begin(), groups.end(), personGroupOrder);
    return groups;
}

} // namespace ChannelTaskRules

} // namespace CorvelleUI
