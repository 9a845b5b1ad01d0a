// The task board: the two layouts, the column composers, the quick edits of a card and the
// rows the task sheet saves or deletes.

#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include <algorithm>
#include <set>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksPaneModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ChannelTask;
using ChannelsKit::ChannelTaskStatus;
using ChannelsKit::ColumnEdit;
using ChannelsKit::TaskPatch;

namespace {

std::string channelPageTasksColumnKey(ChannelTaskStatus column)
{
    return std::string(ChannelsKit::toString(column));
}

std::optional<std::string> channelPageTasksEntry(const std::map<std::string, std::string>& map, ChannelTaskStatus column)
{
    const auto found = map.find(channelPageTasksColumnKey(column));
    return found == map.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

ChannelTasksPaneModel* ChannelPageViewModel::tasksPane()
{
    if (!tasksPane_) {
        tasksPane_ = new ChannelTasksPaneModel(this);
    }
    return tasksPane_;
}

QObject* ChannelPageViewModel::tasksPaneObject()
{
    return tasksPane();
}

void ChannelPageViewModel::setTasksView(ChannelTasksView view)
{
    if (view == tasksView_) {
        return;
    }
    tasksView_ = view;
    Q_EMIT taskBoardChanged();
    if (callbacks.writeSetting) {
        callbacks.writeSetting(ChannelPageCopy::tasksViewKey + context_->channel().id, toString(view));
    }
}

std::vector<ChannelTask> ChannelPageViewModel::columnTasks(ChannelTaskStatus status) const
{
    std::vector<ChannelTask> column;
    std::copy_if(tasks_.begin(), tasks_.end(), std::back_inserter(column),
        [&](const ChannelTask& task) { return task.status == status; });
    std::stable_sort(column.begin(), column.end(), ChannelTaskRules::boardTaskOrder);
    return column;
}

std::vector<TaskPersonGroup> ChannelPageViewModel::personGroups() const
{
    return ChannelTaskRules::makeTaskPersonGroups(
        [this](const std::optional<std::string>& userID) { return context_->memberDisplay(userID); },
        ChannelTaskRules::groupTasksByAssignee(tasks_));
}

// --- The column composers ---------------------------------------------------------------------------

std::string ChannelPageViewModel::draftTitle(ChannelTaskStatus column) const
{
    return channelPageTasksEntry(taskDrafts_, column).value_or(std::string());
}

void ChannelPageViewModel::setDraftTitle(ChannelTaskStatus column, std::string title)
{
    taskDrafts_[channelPageTasksColumnKey(column)] = std::move(title);
    Q_EMIT taskBoardChanged();
}

std::optional<std::string> ChannelPageViewModel::composerAssignee(ChannelTaskStatus column) const
{
    if (auto chosen = channelPageTasksEntry(composerAssignees_, column); chosen && !chosen->empty()) {
        return chosen;
    }
    // Alone in the channel, the task is the user's own.
    if (context_->members().size() == 1 && context_->identity()) {
        return context_->identity()->userID;
    }
    return std::nullopt;
}

void ChannelPageViewModel::setComposerAssignee(ChannelTaskStatus column, std::string userID)
{
    composerAssignees_[channelPageTasksColumnKey(column)] = std::move(userID);
    composerErrors_.erase(channelPageTasksColumnKey(column));
    Q_EMIT taskBoardChanged();
}

std::optional<std::string> ChannelPageViewModel::composerDueDate(ChannelTaskStatus column) const
{
    return channelPageTasksEntry(composerDueDates_, column);
}

void ChannelPageViewModel::setComposerDueDate(ChannelTaskStatus column, std::optional<std::string> dueDate)
{
    if (dueDate) {
        composerDueDates_[channelPageTasksColumnKey(column)] = std::move(*dueDate);
    } else {
        composerDueDates_.erase(channelPageTasksColumnKey(column));
    }
    Q_EMIT taskBoardChanged();
}

std::optional<std::string> ChannelPageViewModel::composerError(ChannelTaskStatus column) const
{
    return channelPageTasksEntry(composerErrors_, column);
}

void ChannelPageViewModel::createTask(ChannelTaskStatus column)
{
    if (!context_->service()) {
        return;
    }
    const auto title = Support::Text::trimmed(draftTitle(column));
    if (title.empty()) {
        return;
    }
    const auto key = channelPageTasksColumnKey(column);
    // Return pressed again before the answer adds nothing twice.
    if (addingColumns_.count(key) > 0) {
        return;
    }
    const auto assignee = composerAssignee(column);
    if (!assignee) {
        composerErrors_[key] = ChannelPageCopy::pickAssignee;
        Q_EMIT taskBoardChanged();
        return;
    }
    setTaskError(std::nullopt);
    addingColumns_.insert(key);
    const auto position = static_cast<std::int64_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [&](const ChannelTask& task) { return task.status == column; }));
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(shared_from_this(),
        [service = context_->service(), channelID = context_->channel().id, title, column, assignee, position,
            dueDate = composerDueDate(column)](std::stop_token stop) {
            return attempt([&] {
                return service->createTaskWithOrigin(channelID, title, column, std::nullopt, assignee, position,
                    std::nullopt, std::nullopt, std::nullopt, dueDate, stop);
            });
        },
        [this, key](Outcome<ChannelTask> created) {
            addingColumns_.erase(key);
            if (!created.ok()) {
                // The column keeps its draft, assignee and date for another try.
                setTaskError(channelFailureText(created.error));
                return;
            }
            // The feed's copy of the new row may have come first.
            handleTaskChange(*created.value, false);
            taskDrafts_[key] = "";
            composerAssignees_.erase(key);
            composerDueDates_.erase(key);
            composerErrors_.erase(key);
            Q_EMIT taskBoardChanged();
        });
}

// --- Quick edits ------------------------------------------------------------------------------------

void ChannelPageViewModel::startTitleEdit(const ChannelTask& task)
{
    editingTaskID_ = task.id;
    editingTitle_ = task.title;
    Q_EMIT taskBoardChanged();
}

void ChannelPageViewModel::setEditingTitle(std::string title)
{
    editingTitle_ = std::move(title);
    Q_EMIT taskBoardChanged();
}

void ChannelPageViewModel::commitTitleEdit()
{
    if (!editingTaskID_) {
        return;
    }
    const auto endEdit = [weak = weak_from_this()](bool stored) {
        // A failed rename keeps the field open with the typed title, so Return tries again.
        if (const auto self = weak.lock(); self && stored) {
            self->editingTaskID_.reset();
            self->editingTitle_.clear();
            Q_EMIT self->taskBoardChanged();
        }
    };
    const auto title = Support::Text::trimmed(editingTitle_);
    const auto task = std::find_if(
        tasks_.begin(), tasks_.end(), [&](const ChannelTask& held) { return held.id == *editingTaskID_; });
    if (title.empty() || task == tasks_.end() || task->title == title) {
        endEdit(true);
        return;
    }
    patchTask(*task, TaskPatch { .title = title }, endEdit);
}

void ChannelPageViewModel::moveTask(const ChannelTask& task, ChannelTaskStatus status)
{
    if (status != task.status) {
        patchTask(task, TaskPatch { .status = status });
    }
}

void ChannelPageViewModel::setTaskDueDate(const ChannelTask& task, std::optional<std::string> dueDate)
{
    patchTask(task,
        TaskPatch { .dueDate = dueDate ? ColumnEdit<std::string>::set(*dueDate) : ColumnEdit<std::string>::clear() });
}

void ChannelPageViewModel::setTaskWeekday(const ChannelTask& task, std::int64_t weekday)
{
    patchTask(task, TaskPatch { .weekday = ColumnEdit<std::int64_t>::set(weekday) });
}

void ChannelPageViewModel::setTaskAssignee(const ChannelTask& task, std::optional<std::string> userID)
{
    patchTask(task, TaskPatch { .assigneeID = std::move(userID) });
}

void ChannelPageViewModel::sendTaskFollowUp(const ChannelTask& task)
{
    sendFollowUpEmail(taskFollowUpDraft(task));
}

void ChannelPageViewModel::sendMemberFollowUp(const TaskPersonGroup& group)
{
    sendFollowUpEmail(memberFollowUpDraft(group));
}

// --- The detail sheet -------------------------------------------------------------------------------

QObject* ChannelPageViewModel::taskDetailObject() const
{
    return taskDetail_;
}

void ChannelPageViewModel::replaceHeldTask(const ChannelTask& task)
{
    for (auto& held : tasks_) {
        if (held.id == task.id) {
            held = task;
            Q_EMIT tasksChanged();
            return;
        }
    }
}

void ChannelPageViewModel::removeHeldTask(const std::string& taskID)
{
    if (std::erase_if(tasks_, [&](const ChannelTask& task) { return task.id == taskID; }) > 0) {
        Q_EMIT tasksChanged();
    }
}

// --- Live changes -------------------------------------------------------------------------------------

void ChannelPageViewModel::handleTaskChange(const ChannelTask& task, bool deleted)
{
    if (task.channelID != context_->channel().id) {
        return;
    }
    const auto held = std::find_if(tasks_.begin(), tasks_.end(), [&](const ChannelTask& row) { return row.id == task.id; });
    if (deleted) {
        if (held == tasks_.end()) {
            return;
        }
        tasks_.erase(held);
    } else if (held != tasks_.end()) {
        if (*held == task) {
            return;
        }
        *held = task;
    } else {
        tasks_.push_back(task);
    }
    Q_EMIT tasksChanged();
}

void ChannelPageViewModel::relistTasks()
{
    if (!context_->service()) {
        return;
    }
    const auto generation = ++taskListGeneration_;
    // A task held now that the list lacks was deleted while the feed was away. One that comes in
    // while the list runs is newer than the list, and stays.
    std::set<std::string> heldBefore;
    for (const auto& task : tasks_) {
        heldBefore.insert(task.id);
    }
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.runWeakly(weak_from_this(),
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            return attempt([&] { return service->listTasks(channelID, stop); });
        },
        [generation, heldBefore = std::move(heldBefore)](
            ChannelPageViewModel& self, Outcome<std::vector<ChannelTask>> listed) {
            // A list begun after this one has the newer rows.
            if (!listed.ok() || generation != self.taskListGeneration_) {
                return;
            }
            std::set<std::string> listedIDs;
            for (const auto& task : *listed.value) {
                listedIDs.insert(task.id);
            }
            const auto gone = std::erase_if(self.tasks_, [&](const ChannelTask& task) {
                return heldBefore.contains(task.id) && !listedIDs.contains(task.id);
            });
            if (gone > 0) {
                Q_EMIT self.tasksChanged();
            }
            for (const auto& task : *listed.value) {
                self.handleTaskChange(task, false);
            }
        });
}

} // namespace CorvelleUI
