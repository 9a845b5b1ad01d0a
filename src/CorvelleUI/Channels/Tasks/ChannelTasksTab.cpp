// The task board: the two layouts, a card's quick edits and the rows the composers add and
// the task sheet saves or deletes.

#include "CorvelleUI/Channels/Tasks/ChannelTasksTab.h"

#include <algorithm>
#include <set>

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksPaneModel.h"

namespace CorvelleUI {

using ChannelsKit::ChannelTask;
using ChannelsKit::ChannelTaskStatus;
using ChannelsKit::ColumnEdit;
using ChannelsKit::TaskPatch;

ChannelTasksTab::ChannelTasksTab(ChannelContext& context, ChannelPageViewModel& page, std::vector<ChannelTask> seeded)
    : QObject(&page)
    , context_(context)
    , page_(page)
    , tasks_(std::move(seeded))
{
    taskDetail_ = new ChannelTaskDetail(page_, *this);
    connect(taskDetail_, &ChannelTaskDetail::changed, this, &ChannelTasksTab::taskBoardChanged);
    taskComposers_ = new ChannelTaskComposers(page_);
    connect(taskComposers_, &ChannelTaskComposers::changed, this, &ChannelTasksTab::taskBoardChanged);
    titleEdit_ = new ChannelTaskTitleEdit(page_);
    connect(titleEdit_, &ChannelTaskTitleEdit::changed, this, &ChannelTasksTab::taskBoardChanged);
}

void ChannelTasksTab::setTaskError(std::optional<std::string> error)
{
    if (taskError_ == error) {
        return;
    }
    taskError_ = std::move(error);
    Q_EMIT taskErrorChanged();
}

void ChannelTasksTab::setFollowUpError(std::optional<std::string> error)
{
    if (followUpError_ == error) {
        return;
    }
    followUpError_ = std::move(error);
    Q_EMIT followUpErrorChanged();
}

void ChannelTasksTab::replaceAll(std::vector<ChannelTask> tasks)
{
    tasks_ = std::move(tasks);
    Q_EMIT tasksChanged();
}

void ChannelTasksTab::restoreTasksView(ChannelTasksView view)
{
    if (view != tasksView_) {
        tasksView_ = view;
        Q_EMIT taskBoardChanged();
    }
}

ChannelTasksPaneModel* ChannelTasksTab::tasksPane()
{
    if (!tasksPane_) {
        tasksPane_ = new ChannelTasksPaneModel(&page_);
    }
    return tasksPane_;
}

QObject* ChannelTasksTab::tasksPaneObject()
{
    return tasksPane();
}

void ChannelTasksTab::setTasksView(ChannelTasksView view)
{
    if (view == tasksView_) {
        return;
    }
    tasksView_ = view;
    Q_EMIT taskBoardChanged();
    if (page_.callbacks.writeSetting) {
        page_.callbacks.writeSetting(ChannelPageCopy::tasksViewKey + context_.channel().id, toString(view));
    }
}

std::vector<ChannelTask> ChannelTasksTab::columnTasks(ChannelTaskStatus status) const
{
    std::vector<ChannelTask> column;
    std::copy_if(tasks_.begin(), tasks_.end(), std::back_inserter(column),
        [&](const ChannelTask& task) { return task.status == status; });
    std::stable_sort(column.begin(), column.end(), ChannelTaskRules::boardTaskOrder);
    return column;
}

std::vector<TaskPersonGroup> ChannelTasksTab::personGroups() const
{
    return ChannelTaskRules::makeTaskPersonGroups(
        [this](const std::optional<std::string>& userID) { return context_.memberDisplay(userID); },
        ChannelTaskRules::groupTasksByAssignee(tasks_));
}

// --- Quick edits ------------------------------------------------------------------------------------

void ChannelTasksTab::moveTask(const ChannelTask& task, ChannelTaskStatus status)
{
    if (status != task.status) {
        patchTask(task, TaskPatch { .status = status });
    }
}

void ChannelTasksTab::setTaskDueDate(const ChannelTask& task, std::optional<std::string> dueDate)
{
    patchTask(task,
        TaskPatch { .dueDate = dueDate ? ColumnEdit<std::string>::set(*dueDate) : ColumnEdit<std::string>::clear() });
}

void ChannelTasksTab::setTaskWeekday(const ChannelTask& task, std::int64_t weekday)
{
    patchTask(task, TaskPatch { .weekday = ColumnEdit<std::int64_t>::set(weekday) });
}

void ChannelTasksTab::setTaskAssignee(const ChannelTask& task, std::optional<std::string> userID)
{
    patchTask(task, TaskPatch { .assigneeID = std::move(userID) });
}

void ChannelTasksTab::sendTaskFollowUp(const ChannelTask& task)
{
    sendFollowUpEmail(taskFollowUpDraft(task));
}

void ChannelTasksTab::sendMemberFollowUp(const TaskPersonGroup& group)
{
    sendFollowUpEmail(memberFollowUpDraft(group));
}

// --- The detail sheet -------------------------------------------------------------------------------

QObject* ChannelTasksTab::taskDetailObject() const
{
    return taskDetail_;
}

QObject* ChannelTasksTab::titleEditObject() const
{
    return titleEdit_;
}

void ChannelTasksTab::replaceHeldTask(const ChannelTask& task)
{
    for (auto& held : tasks_) {
        if (held.id == task.id) {
            held = task;
            Q_EMIT tasksChanged();
            return;
        }
    }
}

void ChannelTasksTab::removeHeldTask(const std::string& taskID)
{
    if (std::erase_if(tasks_, [&](const ChannelTask& task) { return task.id == taskID; }) > 0) {
        Q_EMIT tasksChanged();
    }
}

// --- Live changes -------------------------------------------------------------------------------------

void ChannelTasksTab::handleTaskChange(const ChannelTask& task, bool deleted)
{
    if (task.channelID != context_.channel().id) {
        return;
    }
    const auto held
        = std::find_if(tasks_.begin(), tasks_.end(), [&](const ChannelTask& row) { return row.id == task.id; });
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

void ChannelTasksTab::relistTasks()
{
    if (!context_.service()) {
        return;
    }
    const auto generation = ++taskListGeneration_;
    // A task held now that the list lacks was deleted while the feed was away. One that comes in
    // while the list runs is newer than the list, and stays.
    std::set<std::string> heldBefore;
    for (const auto& task : tasks_) {
        heldBefore.insert(task.id);
    }
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        page_.weak_from_this(),
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->listTasks(channelID, stop); },
        [this, generation, heldBefore = std::move(heldBefore)](
            ChannelPageViewModel&, const std::vector<ChannelTask>& listed) {
            // A list begun after this one has the newer rows.
            if (generation != taskListGeneration_) {
                return;
            }
            std::set<std::string> listedIDs;
            for (const auto& task : listed) {
                listedIDs.insert(task.id);
            }
            const auto gone = std::erase_if(tasks_,
                [&](const ChannelTask& task) { return heldBefore.contains(task.id) && !listedIDs.contains(task.id); });
            if (gone > 0) {
                Q_EMIT tasksChanged();
            }
            for (const auto& task : listed) {
                handleTaskChange(task, false);
            }
        },
        // The tasks held stay; the next reconnect or refresh lists them again.
        [](ChannelPageViewModel&, const std::exception&) {});
}

// --- Follow-ups and patches ------------------------------------------------------------------------

ZibboCore::EmailDraft ChannelTasksTab::memberFollowUpDraft(const TaskPersonGroup& group) const
{
    return ChannelFollowUps::memberFollowUpDraft(group, context_.channel().name);
}

ZibboCore::EmailDraft ChannelTasksTab::taskFollowUpDraft(const ChannelsKit::ChannelTask& task) const
{
    return ChannelFollowUps::taskFollowUpDraft(
        task, [this](const std::optional<std::string>& userID) { return context_.memberDisplay(userID); });
}

void ChannelTasksTab::sendFollowUpEmail(const ZibboCore::EmailDraft& draft)
{
    setFollowUpError(std::nullopt);
    if (!page_.callbacks.sendEmail) {
        setFollowUpError(std::string(ChannelPageCopy::couldNotOpenComposer));
        return;
    }
    // The mail client takes a moment to open: the UI thread does not wait for it.
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.run(
        page_.shared_from_this(),
        [send = page_.callbacks.sendEmail, draft, sender = page_.callbacks.selfEmail](std::stop_token) {
            try {
                return send(draft, sender);
            } catch (...) {
                return false;
            }
        },
        [this](bool opened) {
            if (!opened) {
                setFollowUpError(std::string(ChannelPageCopy::couldNotOpenComposer));
            }
        });
}

void ChannelTasksTab::patchTask(
    const ChannelsKit::ChannelTask& task, const ChannelsKit::TaskPatch& patch, std::function<void(bool)> then)
{
    if (!context_.service()) {
        if (then) {
            then(false);
        }
        return;
    }
    setTaskError(std::nullopt);
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        page_.weak_from_this(),
        [service = context_.service(), taskID = task.id, patch](
            std::stop_token stop) { return service->updateTask(taskID, patch, stop); },
        [this, then](ChannelPageViewModel&, const ChannelsKit::ChannelTask& updated) {
            // A reply for a task that is gone meanwhile is dropped.
            for (auto& held : tasks_) {
                if (held.id == updated.id) {
                    held = updated;
                    Q_EMIT tasksChanged();
                    break;
                }
            }
            if (then) {
                then(true);
            }
        },
        [this, then](ChannelPageViewModel&, const std::exception& failure) {
            setTaskError(channelFailureText(failure));
            if (then) {
                then(false);
            }
        });
}

} // namespace CorvelleUI
