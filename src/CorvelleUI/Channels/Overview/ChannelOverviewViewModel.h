#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

// The overview tab: the channel's shared page, read in preview and edited in write mode. Made
// by its channel page, which wires the callbacks right after; it starts idle and loads the page
// when its view starts it. UI thread.
class ChannelOverviewViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)

public:
    ChannelOverviewViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, std::map<std::string, std::string> seededEmails);

    // Set by the page: the e-mail known for a user, and whether the page has unsaved edits.
    std::function<std::optional<std::string>(const std::string& userID)> emailResolver;
    std::function<void(bool dirty)> onDirtyChanged;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    const std::map<std::string, std::string>& seededEmails() const { return seededEmails_; }
    ChannelOverviewMode mode() const { return mode_; }
    ChannelsLoadPhase phase() const { return phase_; }
    const std::string& draft() const { return draft_; }
    const std::optional<std::string>& loadedContent() const { return loadedContent_; }
    const std::optional<ChannelsKit::ChannelPage>& page() const { return page_; }
    bool isSaving() const { return isSaving_; }
    const std::optional<std::string>& error() const { return error_; }
    bool hasConflict() const { return hasConflict_; }
    int focusToken() const { return focusToken_; }
    bool hasLoaded() const { return hasLoaded_; }

Q_SIGNALS:
    void phaseChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    std::map<std::string, std::string> seededEmails_;
    ChannelOverviewMode mode_ = ChannelOverviewMode::preview;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    std::string draft_;
    std::optional<std::string> loadedContent_;
    std::optional<ChannelsKit::ChannelPage> page_;
    bool isSaving_ = false;
    std::optional<std::string> error_;
    bool hasConflict_ = false;
    int focusToken_ = 0;
    bool hasLoaded_ = false;
};

} // namespace CorvelleUI
