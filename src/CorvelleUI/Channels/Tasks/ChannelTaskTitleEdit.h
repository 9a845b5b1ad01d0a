#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "ChannelsKit/ChannelRows.h"

namespace CorvelleUI {

class ChannelPageViewModel;

// A card's title retyped in place: which task, and the title typed so far. Made by the page's
// tasks tab; belongs to the page. UI thread.
class ChannelTaskTitleEdit final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString taskID READ taskIDText NOTIFY changed)
    Q_PROPERTY(QString title READ titleText NOTIFY changed)

public:
    explicit ChannelTaskTitleEdit(ChannelPageViewModel& page);

    void start(const ChannelsKit::ChannelTask& task);
    void setTitle(std::string title);
    // Sends a real change; an empty or unchanged title, or a task gone, just ends the edit. A
    // failed rename keeps the field open with the typed title, so Return tries again.
    void commit();
    const std::optional<std::string>& taskID() const { return taskID_; }
    const std::string& title() const { return title_; }

Q_SIGNALS:
    void changed();

private:
    QString taskIDText() const { return QString::fromStdString(taskID_.value_or(std::string())); }
    QString titleText() const { return QString::fromStdString(title_); }

    ChannelPageViewModel& page_;
    std::optional<std::string> taskID_;
    std::string title_;
};

} // namespace CorvelleUI
