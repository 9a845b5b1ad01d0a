#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace CorvelleUI {

class ChannelPageViewModel;

// The task sheet's face: the open task's draft as the sheet shows it, and one call per control of
// the sheet, each editing the page's draft or saving, deleting or closing it (ChannelTaskDetail
// holds the draft and runs the backend calls). Made by the tasks pane, which it belongs to. UI
// thread.
class ChannelTaskSheet final : public QObject {
    Q_OBJECT
    // Open while the page holds a draft.
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY draftChanged)
    // { taskID, title, description, status, assigneeID, hasAssignee, assigneeName,
    // assigneeInitials, assigneeAccessibleLabel, dueDate, hasDueDate, dueLabel, dueButtonText,
    // dueAccessibleLabel, weekday (-1 for none), hasOrigin, restricted, mode ("write" or
    // "preview"), canSave, isSaving, error, confirmingDelete, isDeleting }; empty while closed.
    Q_PROPERTY(QVariantMap draft READ draft NOTIFY draftChanged)

public:
    ChannelTaskSheet(ChannelPageViewModel& page, QObject* parent);

    bool hasDraft() const;
    QVariantMap draft() const;

    Q_INVOKABLE void close();
    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void setDescription(const QString& description);
    Q_INVOKABLE void setAssignee(const QString& userID);
    Q_INVOKABLE void setDueDate(const QString& dueDate);
    Q_INVOKABLE void clearDueDate();
    // The chip of the draft's weekday clears it; another chip moves it there.
    Q_INVOKABLE void toggleWeekday(int weekday);
    Q_INVOKABLE void setStatus(const QString& status);
    Q_INVOKABLE void setMode(const QString& mode);
    Q_INVOKABLE void askDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void deleteTask();
    Q_INVOKABLE void save();
    Q_INVOKABLE void sendFollowUp();

Q_SIGNALS:
    void draftChanged();

private:
    ChannelPageViewModel& page_;
};

} // namespace CorvelleUI
