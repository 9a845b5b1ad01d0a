#include "CorvelleUI/Channels/Tasks/ChannelTaskDetail.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"

namespace CorvelleUI {

using ChannelsKit::ChannelTask;

ChannelTaskDetail::ChannelTaskDetail(ChannelPageViewModel& page, ChannelTasksTab& tasks)
    : QObject(&page)
    , page_(page)
{
    connect(&tasks, &ChannelTasksTab::tasksChanged, this, &ChannelTaskDetail::rebase);
}

void ChannelTaskDetail::open(const ChannelTask& task)
{
    draft_ = TaskDetailDraft::from(task);
    base_ = task;
    mode_ = ChannelOverviewMode::write;
    error_.reset();
    confirmingDelete_ = false;
    Q_EMIT changed();
}

void ChannelTaskDetail::close()
{
    draft_.reset();
    base_.reset();
    error_.reset();
    confirmingDelete_ = false;
    Q_EMIT changed();
}

void ChannelTaskDetail::setDraft(TaskDetailDraft draft)
{
    if (!draft_) {
        return;
    }
    draft_ = std::move(draft);
    Q_EMIT changed();
}

void ChannelTaskDetail::setMode(ChannelOverviewMode mode)
{
    mode_ = mode;
    Q_EMIT changed();
}

std::optional<ChannelTask> ChannelTaskDetail::task() const
{
    if (!draft_) {
        return std::nullopt;
    }
    const auto& tasks = page_.tasks().list();
    const auto found
        = std::find_if(tasks.begin(), tasks.end(), [&](const ChannelTask& task) { return task.id == draft_->taskID; });
    return found == tasks.end() ? std::nullopt : std::optional(*found);
}

bool ChannelTaskDetail::hasChanges() const
{
    return task() && base_ && !ChannelTaskRules::taskDetailPatch(*draft_, *base_).second;
}

void ChannelTaskDetail::rebase()
{
    if (!draft_ || !base_) {
        return;
    }
    const auto stored = task();
    if (!stored && isDeleting_) {
        // The user's own delete, its copy from the feed first.
        return;
    }
    if (!stored) {
        // Deleted by someone else (or gone from a re-list): the draft stays readable, Save stays off.
        if (error_ != ChannelPageCopy::taskDeletedElsewhere) {
            error_ = ChannelPageCopy::taskDeletedElsewhere;
            Q_EMIT changed();
        }
        return;
    }
    if (*stored == *base_) {
        return;
    }
    const auto was = TaskDetailDraft::from(*base_);
    const auto now = TaskDetailDraft::from(*stored);
    auto& draft = *draft_;
    const auto follow = [](auto& field, const auto& before, const auto& after) {
        if (field == before) {
            field = after;
        }
    };
    follow(draft.title, was.title, now.title);
    follow(draft.description, was.description, now.description);
    follow(draft.assigneeID, was.assigneeID, now.assigneeID);
    follow(draft.dueDate, was.dueDate, now.dueDate);
    follow(draft.weekday, was.weekday, now.weekday);
    follow(draft.status, was.status, now.status);
    draft.originRecordingID = now.originRecordingID;
    draft.visibilityRecordingID = now.visibilityRecordingID;
    base_ = *stored;
    Q_EMIT changed();
}

void ChannelTaskDetail::save()
{
    const auto& context = page_.context();
    if (!context.service() || !draft_ || !base_) {
        return;
    }
    const auto stored = task();
    if (!stored) {
        error_ = ChannelPageCopy::taskDeletedElsewhere;
        Q_EMIT changed();
        return;
    }
    const auto [patch, unchanged] = ChannelTaskRules::taskDetailPatch(*draft_, *base_);
    if (unchanged) {
        return;
    }
    isSaving_ = true;
    error_.reset();
    Q_EMIT changed();
    const Support::AsyncFlow flow(context.runtime().executor, context.runtime().mainQueue);
    flow.attempt(
        page_.weak_from_this(),
        [service = context.service(), taskID = stored->id, patch](
            std::stop_token stop) { return service->updateTask(taskID, patch, stop); },
        [this](ChannelPageViewModel&, const ChannelTask& saved) {
            isSaving_ = false;
            page_.tasks().replaceHeldTask(saved);
            draft_.reset();
            base_.reset();
            Q_EMIT changed();
        },
        [this](ChannelPageViewModel&, const std::exception& failure) {
            isSaving_ = false;
            // The draft stays for another try.
            error_ = channelFailureText(failure);
            Q_EMIT changed();
        });
}

void ChannelTaskDetail::askDelete()
{
    confirmingDelete_ = true;
    error_.reset();
    Q_EMIT changed();
}

void ChannelTaskDetail::cancelDelete()
{
    confirmingDelete_ = false;
    Q_EMIT changed();
}

void ChannelTaskDetail::deleteTask()
{
    const auto& context = page_.context();
    if (!context.service() || !draft_) {
        return;
    }
    isDeleting_ = true;
    error_.reset();
    Q_EMIT changed();
    const Support::AsyncFlow flow(context.runtime().executor, context.runtime().mainQueue);
    flow.attempt(
        page_.weak_from_this(),
        [service = context.service(), taskID = draft_->taskID](
            std::stop_token stop) { service->deleteTask(taskID, stop); },
        [this, taskID = draft_->taskID](ChannelPageViewModel&) {
            isDeleting_ = false;
            page_.tasks().removeHeldTask(taskID);
            draft_.reset();
            base_.reset();
            error_.reset();
            confirmingDelete_ = false;
            Q_EMIT changed();
        },
        [this](ChannelPageViewModel&, const std::exception& failure) {
            isDeleting_ = false;
            error_ = channelFailureText(failure);
            Q_EMIT changed();
        });
}

void ChannelTaskDetail::sendFollowUp()
{
    if (const auto stored = task()) {
        page_.tasks().sendTaskFollowUp(*stored);
    }
}

} // namespace CorvelleUI
