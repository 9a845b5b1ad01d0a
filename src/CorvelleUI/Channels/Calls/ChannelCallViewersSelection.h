#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <set>
#include <string>

#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelCallsViewModel;

// The ticks of the custom-viewers picker, made each time it opens and seeded with the analysis's
// viewers; Done stores them as the analysis's viewers. A refused Done keeps the picker open with
// its ticks and says so. UI thread.
class ChannelCallViewersSelection final : public QObject {
    Q_OBJECT
    // Rows: userID, name, initials, isMe, ticked.
    Q_PROPERTY(QObject* members READ membersModel CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    ChannelCallViewersSelection(std::weak_ptr<ChannelCallsViewModel> calls, std::string sessionID,
        std::set<std::string> selection, QObject* parent = nullptr);

    Q_INVOKABLE void toggle(const QString& userID);
    Q_INVOKABLE bool isTicked(const QString& userID) const { return selection_.contains(userID.toStdString()); }
    // Stores the ticks as the analysis's custom viewers; `closed` follows once it was accepted.
    Q_INVOKABLE void done();

    const std::set<std::string>& selection() const { return selection_; }
    QString error() const { return error_; }
    bool saving() const { return saving_; }

Q_SIGNALS:
    void closed();
    void errorChanged();
    void savingChanged();

private:
    QObject* membersModel() const { return members_; }
    void refreshRows();

    std::weak_ptr<ChannelCallsViewModel> calls_;
    std::string sessionID_;
    std::set<std::string> selection_;
    HubListModel* members_;
    QString error_;
    bool saving_ = false;
};

} // namespace CorvelleUI
