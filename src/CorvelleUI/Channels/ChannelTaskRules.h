#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/ChannelDateFormatter.h"
#include "CorvelleUI/Channels/ChannelFollowUps.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/Date.h"

namespace CorvelleUI {

// What a task card shows as its date: a due-date label, a weekday label, or nothing. A date and
// a weekday of the same text differ.
struct TaskDateChip {
    enum class Kind { hidden, date, weekday };
    Kind kind = Kind::hidden;
    std::string text;

    static TaskDateChip hidden() { return {}; }
    static TaskDateChip date(std::string label) { return { Kind::date, std::move(label) }; }
    static TaskDateChip weekday(std::string label) { return { Kind::weekday, std::move(label) }; }
    bool operator==(const TaskDateChip&) const = default;
};

// The detail sheet's editable copy of one task; the two recording ids are carried unchanged.
struct TaskDetailDraft {
    std::string taskID;
    std::string title;
    std::string description;
    std::string assigneeID;
    std::optional<std::string> dueDate;
    std::optional<std::int64_t> weekday;
    ChannelsKit::ChannelTaskStatus status = ChannelsKit::ChannelTaskStatus::todo;
    std::optional<std::string> originRecordingID;
    std::optional<std::string> visibilityRecordingID;

    // A task without description or assignee gets the empty text.
    static TaskDetailDraft from(const ChannelsKit::ChannelTask& task);
    bool operator==(const TaskDetailDraft&) const = default;
};

// The task tab's rules: due dates ("yyyy-MM-dd" keys that sort as plain text, shown "MMM d"),
// weekdays (0 Monday to 6 Sunday), the overdue test, the detail sheet's patch and the orders of
// both layouts. Dates are the system zone's days in the fixed POSIX locale. Pure; any thread.
namespace ChannelTaskRules {

// Made once, on first use.
const ChannelDateFormatter& dueDateKeyFormatter();
const ChannelDateFormatter& dueDateLabelFormatter();

std::string dueDateKey(Support::Date date);
// "May 1" for "2024-05-01"; none for a missing, empty or unreadable key.
std::optional<std::string> dueDateLabel(const std::optional<std::string>& key);
// "Mon" to "Sun"; none outside 0 to 6.
std::optional<std::string> weekdayLabel(std::optional<std::int64_t> weekday);
// Due before today and not done; a task due today is not overdue.
bool isOverdue(const ChannelsKit::ChannelTask& task, std::string_view todayKey);
// The due date's label, else the weekday's, else nothing.
TaskDateChip dateChip(const std::optional<std::string>& dueDate, std::optional<std::int64_t> weekday);

// The change that turns `task` into what `draft` holds, and whether nothing changed. An
// emptied title or assignee is never sent; an emptied description is.
std::pair<ChannelsKit::TaskPatch, bool> taskDetailPatch(const TaskDetailDraft& draft, const ChannelsKit::ChannelTask& task);

// Dated tasks first, by date then position; undated ones by position. For a stable sort.
bool boardTaskOrder(const ChannelsKit::ChannelTask& a, const ChannelsKit::ChannelTask& b);
// Assigned tasks by assignee, each keeping the order of `tasks`; unassigned ones are left out.
std::map<std::string, std::vector<ChannelsKit::ChannelTask>> groupTasksByAssignee(
    const std::vector<ChannelsKit::ChannelTask>& tasks);
// By status (todo, doing, done), then position.
bool personTaskOrder(const ChannelsKit::ChannelTask& a, const ChannelsKit::ChannelTask& b);
// By the lower-cased e-mail (or the user id's initials), then the user id, as plain text.
bool personGroupOrder(const TaskPersonGroup& a, const TaskPersonGroup& b);
// One group per assignee, its tasks in person order, the groups in group order.
std::vector<TaskPersonGroup> makeTaskPersonGroups(
    const std::function<std::optional<ChannelMemberDisplay>(const std::optional<std::string>&)>& memberDisplay,
    const std::map<std::string, std::vector<ChannelsKit::ChannelTask>>& byAssignee);

} // namespace ChannelTaskRules

} // namespace CorvelleUI
