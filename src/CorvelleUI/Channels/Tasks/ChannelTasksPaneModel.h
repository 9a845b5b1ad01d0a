#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/Tasks/ChannelTaskSheet.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelPageViewModel;

// The Tasks tab's face of one channel page: the three status columns and the by-person rows as
// lists updated by id, each row carrying what its card shows (labels, tints, the overdue verdict,
// accessibility texts), the composers' state per column, and one call per control. It changes
// nothing itself: every control goes to the page's tasks tab, which runs any backend call off the
// UI thread. Made by the page, which it belongs to. UI thread.
class ChannelTasksPaneModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the tasks pane is made by its channel page")
    // "board" or "person".
    Q_PROPERTY(QString tasksView READ tasksView NOTIFY boardChanged)
    // The page's load failed: the tab shows the failure card instead of a layout.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY phaseChanged)
    Q_PROPERTY(QString taskError READ taskError NOTIFY taskErrorChanged)
    Q_PROPERTY(QString followUpError READ followUpError NOTIFY followUpErrorChanged)
    // The channel holds no task at all (the example card shows in To do).
    Q_PROPERTY(bool hasNoTasks READ hasNoTasks NOTIFY rowsChanged)
    Q_PROPERTY(QObject* todoColumn READ todoColumn CONSTANT)
    Q_PROPERTY(QObject* doingColumn READ doingColumn CONSTANT)
    Q_PROPERTY(QObject* doneColumn READ doneColumn CONSTANT)
    // The by-person layout, flattened: a person's header, their cards, the card's end; or one
    // "empty" row when nobody has a task. Filled when first read, and kept current from then on.
    Q_PROPERTY(QObject* personRows READ personRows CONSTANT)
    // The channel's members for the assignee menus, each { userID, title, initials }.
    Q_PROPERTY(QVariantList members READ members NOTIFY membersChanged)
    // Per column ("todo", "doing", "done"): { draft, dueDate, hasDueDate, dueLabel,
    // dueAccessibleLabel, assigneeID, assigneeInitials, hasAssignee, assigneeAccessibleLabel,
    // error }.
    Q_PROPERTY(QVariantMap composers READ composers NOTIFY boardChanged)
    Q_PROPERTY(QString editingTaskID READ editingTaskID NOTIFY boardChanged)
    Q_PROPERTY(QString editingTitle READ editingTitle NOTIFY boardChanged)
    // Today's "yyyy-MM-dd" in the local zone; it moves at local midnight and the overdue tints
    // with it.
    Q_PROPERTY(QString today READ today NOTIFY todayChanged)
    // The task sheet: its draft and its controls (ChannelTaskSheet).
    Q_PROPERTY(QObject* sheet READ sheet CONSTANT)

public:
    // The roles of a task row (columns and by-person cards alike).
    static const QList<QByteArray>& taskRoleNames();

    explicit ChannelTasksPaneModel(ChannelPageViewModel* page);

    QString tasksView() const;
    bool loadFailed() const;
    QString taskError() const;
    QString followUpError() const;
    bool hasNoTasks() const;
    QObject* todoColumn() const { return columns_[0]; }
    QObject* doingColumn() const { return columns_[1]; }
    QObject* doneColumn() const { return columns_[2]; }
    HubListModel* column(ChannelsKit::ChannelTaskStatus status) const;
    QObject* personRows();
    QVariantList members() const;
    QVariantMap composers() const;
    QString editingTaskID() const;
    QString editingTitle() const;
    QString today() const { return QString::fromStdString(today_); }
    QObject* sheet() const { return sheet_; }

    // Reads the clock again; at a new day every row's overdue verdict is worked out afresh.
    void noteClockTick();

    // "To do", "Doing", "Done".
    static QString statusTitle(ChannelsKit::ChannelTaskStatus status);

    // --- Controls; each one page-model call ---
    Q_INVOKABLE void setTasksView(const QString& view);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void setDraftTitle(const QString& status, const QString& title);
    Q_INVOKABLE void setComposerDueDate(const QString& status, const QString& dueDate);
    Q_INVOKABLE void clearComposerDueDate(const QString& status);
    Q_INVOKABLE void setComposerAssignee(const QString& status, const QString& userID);
    Q_INVOKABLE void createTask(const QString& status);
    Q_INVOKABLE void openDetail(const QString& taskID);
    Q_INVOKABLE void startRename(const QString& taskID);
    Q_INVOKABLE void setEditingTitle(const QString& title);
    Q_INVOKABLE void commitRename();
    Q_INVOKABLE void moveTask(const QString& taskID, const QString& status);
    Q_INVOKABLE void setDueDate(const QString& taskID, const QString& dueDate);
    Q_INVOKABLE void clearDueDate(const QString& taskID);
    Q_INVOKABLE void setWeekday(const QString& taskID, int weekday);
    Q_INVOKABLE void setAssignee(const QString& taskID, const QString& userID);
    Q_INVOKABLE void sendTaskFollowUp(const QString& taskID);
    Q_INVOKABLE void sendMemberFollowUp(const QString& userID);
    // The calendar's day for a chip: the date when it reads, else today.
    Q_INVOKABLE QString pickerDay(const QString& dueDate) const;

Q_SIGNALS:
    void boardChanged();
    void phaseChanged();
    void taskErrorChanged();
    void followUpErrorChanged();
    void rowsChanged();
    void membersChanged();
    void todayChanged();

private:
    struct RowFacts;

    void refreshRows();
    void refreshPersonRows(RowFacts& facts);
    HubListRow taskRow(const ChannelsKit::ChannelTask& task, RowFacts& facts) const;
    std::optional<ChannelsKit::ChannelTask> task(const QString& taskID) const;
    std::string memberName(const std::optional<std::string>& userID) const;

    ChannelPageViewModel* page_;
    HubListModel* columns_[3];
    HubListModel* personRows_;
    ChannelTaskSheet* sheet_;
    // The by-person rows have been read: every refresh fills them too.
    bool personRowsWanted_ = false;
    std::string today_;
    QTimer clockTick_;
};

} // namespace CorvelleUI
