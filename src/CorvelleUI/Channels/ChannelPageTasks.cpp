// The task board: the two layouts, a card's quick edits and the rows the composers add and
// the task sheet saves or deletes.

#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include <algorithm>
#include <set>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksPaneModel.h"

namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ChannelTask;
using ChannelsKit::ChannelTaskStatus;
using ChannelsKit::ColumnEdit;
using ChannelsKit::TaskPatch;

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

// --- Quick edits ------------------------------------------------------------------------------------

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

QObject* ChannelPageViewModel::titleEditObject() const
{
    return titleEdit_;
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
