#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

// The calls tab: the channel's shared calls and the members' recorded sides of each. Made by its
// channel page, which wires the providers right after; with no seeded sessions or meeting types
// it starts idle and loads when its view starts it. UI thread.
class ChannelCallsViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)

public:
    ChannelCallsViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        CallEnrich enrich, std::vector<ChannelsKit::CallSession> seededSessions,
        std::vector<ChannelsKit::MeetingType> seededMeetingTypes,
        std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> seededContributors);

    // Set by the page.
    std::function<std::map<std::string, std::string>()> rosterProvider;
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;
    std::function<bool()> isAdminProvider;
    std::function<std::vector<ChannelMemberDisplay>()> membersProvider;
    // The session the tab opened, none when it closed it.
    std::function<void(const std::optional<std::string>& sessionID)> onOpenSessionChanged;
    std::function<void()> onSchedule;
    // Set by whoever owns the re-analysis, never by the page.
    std::function<void(const std::string& sessionID)> onReanalyzeSession;

    // A side of the open session the live feed brought. The tab's detail follows the open
    // session once it is built; until then a side changes nothing here.
    void noteNewSide(const ChannelsKit::ChannelRecording& recording);

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const CallEnrich& enrich() const { return enrich_; }
    const std::vector<ChannelsKit::CallSession>& sessions() const { return sessions_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    const std::map<std::string, std::vector<ChannelsKit::ChannelRecording>>& contributors() const
    {
        return contributors_;
    }
    ChannelsLoadPhase phase() const { return phase_; }

Q_SIGNALS:
    void phaseChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    CallEnrich enrich_;
    std::vector<ChannelsKit::CallSession> sessions_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> contributors_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
};

} // namespace CorvelleUI
