#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/SessionRows.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelCallsViewModel;
class HubListModel;

// Merging one session of the calls tab into another of the same call: the sheet's source, the
// target the user picked, the merge while it runs and why the backend refused it. Owned by its
// calls model, which it asks for the listed sessions and the user's rights.
class ChannelCallMerge final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // The sheet's texts: sourceTitle, hasTarget, confirmation, error, isMerging.
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)
    Q_PROPERTY(QObject* targetRows READ targetRowsModel CONSTANT)

public:
    explicit ChannelCallMerge(ChannelCallsViewModel& calls);

    void begin(const ChannelsKit::CallSession& session);
    void selectTarget(const ChannelsKit::CallSession& session);
    void clearTarget();
    void cancel();
    // Other sessions the user may merge the source into, no more widely visible than it, those
    // of its UTC day first.
    std::vector<ChannelsKit::CallSession> targets() const;
    // `done` runs on the UI thread once the merge ended, and after the reload that follows one
    // that succeeded.
    void confirm(std::function<void()> done = {});
    const std::optional<ChannelsKit::CallSession>& source() const { return source_; }
    const std::optional<ChannelsKit::CallSession>& target() const { return target_; }
    const std::optional<std::string>& error() const { return error_; }
    bool isMerging() const { return isMerging_; }
    // The target rows again, from the sessions listed now.
    void refreshRows(const Support::Calendar& calendar);

    // A card's Merge: begins with its session as the source.
    Q_INVOKABLE void beginListed(const QString& sessionID);
    Q_INVOKABLE void chooseTarget(const QString& sessionID);
    Q_INVOKABLE void backToTargets() { clearTarget(); }
    Q_INVOKABLE void close() { cancel(); }
    Q_INVOKABLE void mergeNow() { confirm(); }

Q_SIGNALS:
    void changed();

private:
    bool isOpen() const { return source_.has_value(); }
    QVariantMap values() const;
    QObject* targetRowsModel() const;

    ChannelCallsViewModel& calls_;
    std::optional<ChannelsKit::CallSession> source_;
    std::optional<ChannelsKit::CallSession> target_;
    std::optional<std::string> error_;
    bool isMerging_ = false;
    HubListModel* targetRows_ = nullptr;
};

} // namespace CorvelleUI
