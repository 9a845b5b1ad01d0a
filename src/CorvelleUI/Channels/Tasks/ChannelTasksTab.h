#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/ChannelFollowUps.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"
#include "CorvelleUI/Channels/Tasks/ChannelTaskComposers.h"
#include "CorvelleUI/Channels/Tasks/ChannelTaskDetail.h"
#include "CorvelleUI/Channels/Tasks/ChannelTaskTitleEdit.h"

namespace CorvelleUI {

class ChannelContext;
class ChannelPageViewModel;
class ChannelTasksPaneModel;

// The Tasks tab of one channel page: the tasks held, the board's layout, a card's quick edits,
// the follow-up mails, and the composers, the in-place retitle and the task sheet that act on
// them. The page fills the list as it loads and hands on the feed's task rows. Made by the page,
// which it belongs to. UI thread.
class ChannelTasksTab final : public QObject {
    Q_OBJECT
    // The board's state; each announced by taskBoardChanged.
    Q_PROPERTY(QString tasksView READ tasksViewText NOTIFY taskBoardChanged)
    Q_PROPERTY(QString followUpError READ followUpErrorText NOTIFY followUpErrorChanged)
    Q_PROPERTY(QString taskError READ taskErrorText NOTIFY taskErrorChanged)
    // The columns, by-person rows, composers and controls (ChannelTasksPaneModel).
    Q_PROPERTY(QObject* tasksPane READ tasksPaneObject CONSTANT)
    // The task sheet's draft, save and delete (ChannelTaskDetail).
    Q_PROPERTY(QObject* taskDetail READ taskDetailObject CONSTANT)
    // A card's title retyped in place (ChannelTaskTitleEdit).
    Q_PROPERTY(QObject* titleEdit READ titleEditObject CONSTANT)

public:
    ChannelTasksTab(ChannelContext& context, ChannelPageViewModel& page, std::vector<ChannelsKit::ChannelTask> seeded);

    const std::vector<ChannelsKit::ChannelTask>& list() const { return tasks_; }
    ChannelTasksView tasksView() const { return tasksView_; }
    const std::optional<std::string>& followUpError() const { return followUpError_; }
    const std::optional<std::string>& taskError() const { return taskError_; }

    // --- Filled by the page ---------------------------------------------------------------------
    // A fresh list from a reload or a refresh: replaces every row.
    void replaceAll(std::vector<ChannelsKit::ChannelTask> tasks);
    // A list is about to be asked for: a re-list still under way is older than it.
    void supersedeRelists() { ++taskListGeneration_; }
    // The layout read back from the local settings; nothing is written.
    void restoreTasksView(ChannelTasksView view);
    // A task row from the feed, a re-list or the board's own add, on the UI thread: another
    // channel's is ignored, a deleted one removes its id, else it replaces the task with its id or
    // is appended.
    void handleTaskChange(const ChannelsKit::ChannelTask& task, bool deleted);
    // After the feed comes back: the tasks listed once and applied by id (the newest re-list wins).
    void relistTasks();

    // --- Follow-ups ---------------------------------------------------------------------------------
    ZibboCore::EmailDraft memberFollowUpDraft(const TaskPersonGroup& group) const;
    ZibboCore::EmailDraft taskFollowUpDraft(const ChannelsKit::ChannelTask& task) const;
    // Opens the draft in the mail composer off the UI thread; the error shows when none opened.
    void sendFollowUpEmail(const ZibboCore::EmailDraft& draft);
    // Sends one task's change and takes the stored row back; no row changes before the answer.
    // `then` runs after the answer, whatever it was, told whether the change was stored.
    void patchTask(const ChannelsKit::ChannelTask& task, const ChannelsKit::TaskPatch& patch,
        std::function<void(bool stored)> then = {});

    // --- The board ----------------------------------------------------------------------------------
    // Made at the first call, then the same one for the life of the page, which owns it.
    ChannelTasksPaneModel* tasksPane();
    // The layout, written to the local settings on each change.
    void setTasksView(ChannelTasksView view);
    // One status column: dated tasks first by date, then by position; ties keep the list's order.
    std::vector<ChannelsKit::ChannelTask> columnTasks(ChannelsKit::ChannelTaskStatus status) const;
    // One group per assignee; unassigned tasks are in none.
    std::vector<TaskPersonGroup> personGroups() const;
    static TaskDateChip dateChip(const std::optional<std::string>& dueDate, std::optional<std::int64_t> weekday)
    {
        return ChannelTaskRules::dateChip(dueDate, weekday);
    }
    static bool isRestricted(const ChannelsKit::ChannelTask& task) { return task.visibilityRecordingID.has_value(); }
    // Each column's composer: its title, assignee, due date and error.
    ChannelTaskComposers& taskComposers() const { return *taskComposers_; }
    // Retitling in place.
    ChannelTaskTitleEdit& titleEdit() const { return *titleEdit_; }
    // The quick edits of a card.
    void moveTask(const ChannelsKit::ChannelTask& task, ChannelsKit::ChannelTaskStatus status);
    void setTaskDueDate(const ChannelsKit::ChannelTask& task, std::optional<std::string> dueDate);
    void setTaskWeekday(const ChannelsKit::ChannelTask& task, std::int64_t weekday);
    void setTaskAssignee(const ChannelsKit::ChannelTask& task, std::optional<std::string> userID);
    void sendTaskFollowUp(const ChannelsKit::ChannelTask& task);
    void sendMemberFollowUp(const TaskPersonGroup& group);

    // The task sheet: the open task's draft, its save and its delete.
    ChannelTaskDetail& taskDetail() const { return *taskDetail_; }
    // The sheet's own save and delete: the stored row replaces the held one with its id; a deleted
    // task's row goes.
    void replaceHeldTask(const ChannelsKit::ChannelTask& task);
    void removeHeldTask(const std::string& taskID);
    void setTaskError(std::optional<std::string> error);

Q_SIGNALS:
    void tasksChanged();
    // The layout, any of the composers, the in-place edit or the detail sheet changed.
    void taskBoardChanged();
    void followUpErrorChanged();
    void taskErrorChanged();

private:
    QString tasksViewText() const { return QString::fromStdString(toString(tasksView_)); }
    QString followUpErrorText() const { return QString::fromStdString(followUpError_.value_or(std::string())); }
    QString taskErrorText() const { return QString::fromStdString(taskError_.value_or(std::string())); }
    QObject* tasksPaneObject();
    QObject* taskDetailObject() const;
    QObject* titleEditObject() const;
    void setFollowUpError(std::optional<std::string> error);

    ChannelContext& context_;
    ChannelPageViewModel& page_;
    std::vector<ChannelsKit::ChannelTask> tasks_;
    ChannelTasksView tasksView_ = ChannelTasksView::board;
    std::optional<std::string> followUpError_;
    std::optional<std::string> taskError_;
    std::uint64_t taskListGeneration_ = 0;
    ChannelTasksPaneModel* tasksPane_ = nullptr;
    ChannelTaskDetail* taskDetail_ = nullptr;
    ChannelTaskComposers* taskComposers_ = nullptr;
    ChannelTaskTitleEdit* titleEdit_ = nullptr;
};

} // namespace CorvelleUI
