#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AccountKit/SupabaseConfig.h"
#include "ChannelsKit/ChannelAskContext.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "ChannelsKit/ChannelsClient.h"
#include "Support/Http.h"
#include "Support/Observable.h"
#include "Support/Subscription.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelShareTarget.h"
#include "CorvelleUI/Hub/AccountModel.h"

namespace Store {
class SettingsStore;
}
namespace Support {
class Clock;
class Executor;
class MainQueue;
class Sleeper;
class UserDefaults;
} // namespace Support
namespace VoiceClient {
class ChatTransport;
}
namespace CorvelleUI {
class ChannelsViewModel;
}

namespace CorvelleApp {

class ChannelLocalSettings;
class EmailComposing;
class GoogleArea;

// The team channels' road to the backend: the one channel client of the application, over the
// backend's REST root and publishable key, the accounts' two channel identity providers and the
// application's transport, and the channel list model the hub shows. Exists only when accounts
// do; sends nothing until the list is loaded.
class ChannelsArea {
public:
    struct Dependencies {
        AccountKit::SupabaseConfig config;
        ChannelsKit::ChannelsIdentityProvider identityProvider;
        ChannelsKit::ChannelsIdentityProvider forceRefresh;
        Support::HttpTransport http;
        // For the list model; without them (the client's own tests) there is none.
        std::shared_ptr<Store::SettingsStore> settings;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Sleeper> sleeper;
        // The user's Google account: the agenda's calendar and contacts when it is available.
        std::shared_ptr<GoogleArea> google;
        // The realtime service's base address; none: the backend's own.
        std::optional<Support::Url> realtimeBaseURL;
        // Where the user's own address is stored, read once for the follow-up e-mails' "me".
        std::shared_ptr<Support::UserDefaults> defaults;
    };

    explicit ChannelsArea(Dependencies dependencies);
    ~ChannelsArea();

    const std::shared_ptr<ChannelsKit::ChannelsClient>& client() const { return client_; }
    const std::shared_ptr<CorvelleUI::ChannelsViewModel>& viewModel() const { return viewModel_; }
    // The channel service the recording's coordinator shares calls through.
    std::shared_ptr<ChannelsKit::ChannelsService> service() const { return client_; }

    // One share target per listed channel, in the list's order, for the places a recorded call
    // is shared from; no channel types are held yet, so each target offers none.
    std::vector<CorvelleUI::ChannelShareTarget> shareTargets() const;

    // The language model behind the companion's answers; chosen after the channels are made.
    void setChatTransport(std::shared_ptr<VoiceClient::ChatTransport> chat);
    // The desktop's mail client behind the follow-up e-mails; made after the channels are.
    void setEmailComposer(std::shared_ptr<EmailComposing> mail);
    // The signed-in state changed: signed in loads the list, signed out forgets it.
    void signedInChanged(bool signedIn);
    // Follows the account's phase: the current one when signed in, and each change of the
    // signed-in state after it.
    void followAccount(Support::Observable<CorvelleUI::AccountModel::Phase>& phase);
    // The hub is shown or brought forward: a signed-in user's list loads again.
    void hubShown(bool signedIn);

    // The realtime service's own base address when the setting "backend.realtimeURL" names one
    // (https or wss, or a loopback address; anything else is refused); none: the backend's.
    static std::optional<Support::Url> realtimeBaseURL(const Support::UserDefaults& defaults);

    // The agenda's services over the Google hooks; once the area is gone they fail as disconnected.
    static CorvelleUI::AgendaCalendarScheduling agendaCalendar(std::weak_ptr<GoogleArea> google);
    static CorvelleUI::AgendaContactsProviding agendaContacts(std::weak_ptr<GoogleArea> google);

    // A new realtime client of the backend's realtime service, for one recorded call's presence
    // (heartbeat 30 s, join timeout 10 s, the accounts' token).
    std::shared_ptr<ChannelsKit::ChannelRealtimeClient> makePresenceClient() const
    {
        return presenceFactory_ ? presenceFactory_() : nullptr;
    }

    // One agent turn of the persona and the prompt, without tools; none on any failure.
    static std::optional<std::string> askOnce(VoiceClient::ChatTransport& chat, const std::string& systemPrompt,
        const std::vector<ChannelsKit::ChannelAskContext::Turn>& earlierTurns, const std::string& prompt,
        std::stop_token stop);

    // The analysis of a shared call: the channel's lenses (listed only for a custom lens, none
    // when they cannot be listed), the lens resolved for the meeting type, the summary prompt and
    // one turn of the chat without tools. None when the turn fails, asks for tools or is empty.
    // Blocking; called on the executor, touches nothing but the two services.
    static std::optional<CorvelleUI::CallEnrichment> enrichSharedCall(ChannelsKit::ChannelsService& service,
        VoiceClient::ChatTransport& chat, const ChannelsKit::WovenTranscript& weave,
        const std::optional<ChannelsKit::MeetingType>& meetingType, std::stop_token stop);

    // The recording's two requests to a channel's calls tab, for its coordinator to hold. Each
    // holds the channel list weakly, drops a channel that is not listed, and otherwise builds (or
    // takes) the channel's page and calls models: the first stores the analysis choices of a
    // recorded call, the second starts that session's analysis without keeping it. UI thread.
    using AnalysisOverrideRelay = std::function<void(const std::string& channelID, const std::string& sessionID,
        const std::optional<std::string>& visibility, const std::optional<std::vector<std::string>>& viewers,
        const std::optional<std::string>& subject)>;
    using AnalysisRequestRelay = std::function<void(const std::string& channelID, const std::string& sessionID)>;
    AnalysisOverrideRelay onAnalysisOverride() const;
    // Whether the user agreed on this computer, in the channel's settings, that their calls of that
    // meeting type go to the channel without asking. Thread-safe.
    std::function<bool(const std::string& channelID, const std::string& meetingTypeID)> sharesWithoutAsking() const;
    AnalysisRequestRelay onRequestAnalysis() const;

private:
    struct ChatHolder {
        std::mutex mutex;
        std::shared_ptr<VoiceClient::ChatTransport> chat;
    };

    std::shared_ptr<ChannelsKit::ChannelsClient> client_;
    std::shared_ptr<ChannelLocalSettings> settings_;
    std::shared_ptr<ChatHolder> chat_ = std::make_shared<ChatHolder>();
    struct MailHolder {
        std::mutex mutex;
        std::shared_ptr<EmailComposing> mail;
    };
    std::shared_ptr<MailHolder> mail_ = std::make_shared<MailHolder>();
    std::shared_ptr<CorvelleUI::ChannelsViewModel> viewModel_;
    std::optional<bool> signedIn_;
    Support::Subscription phaseSink_;
    std::function<std::shared_ptr<ChannelsKit::ChannelRealtimeClient>()> presenceFactory_;
};

} // namespace CorvelleApp
