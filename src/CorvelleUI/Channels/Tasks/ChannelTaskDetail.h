#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"

namespace CorvelleUI {

class ChannelPageViewModel;
class ChannelTasksTab;

// The task sheet of one channel page: the draft of the open task against the stored row it was
// made from, its save and its delete. The change saved is the draft against that row, so a newer
// row from someone else is never undone. Made by the page's tasks tab; belongs to the page. UI thread.
class ChannelTaskDetail final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)

public:
    // Follows the rows `tasks` holds; made by it while the page is still being made.
    ChannelTaskDetail(ChannelPageViewModel& page, ChannelTasksTab& tasks);

    // The sheet is open while a draft is held.
    void open(const ChannelsKit::ChannelTask& task);
    void close();
    void setDraft(TaskDetailDraft draft);
    void setMode(ChannelOverviewMode mode);
    // The stored row of the open task; none once it is gone.
    std::optional<ChannelsKit::ChannelTask> task() const;
    bool hasChanges() const;
    void save();
    void askDelete();
    void cancelDelete();
    void deleteTask();
    void sendFollowUp();

    bool hasDraft() const { return draft_.has_value(); }
    const std::optional<TaskDetailDraft>& draft() const { return draft_; }
    ChannelOverviewMode mode() const { return mode_; }
    bool isSaving() const { return isSaving_; }
    const std::optional<std::string>& error() const { return error_; }
    bool confirmingDelete() const { return confirmingDelete_; }
    bool isDeleting() const { return isDeleting_; }

Q_SIGNALS:
    void changed();

private:
    QString errorText() const { return QString::fromStdString(error_.value_or(std::string())); }
    // A newer stored row of the open task takes the fields the user has not changed; a task gone
    // from the list leaves the sheet saying so.
    void rebase();

    ChannelPageViewModel& page_;
    std::optional<TaskDetailDraft> draft_;
    // The stored row the draft was made from, or last brought up to date with.
    std::optional<ChannelsKit::ChannelTask> base_;
    ChannelOverviewMode mode_ = ChannelOverviewMode::write;
    bool isSaving_ = false;
    std::optional<std::string> error_;
    bool confirmingDelete_ = false;
    bool isDeleting_ = false;
};

} // namespace CorvelleUI
