#include "CorvelleApp/Channels/ChannelsArea.h"

#include "ChannelsKit/ChannelCallSummary.h"
#include "ChannelsKit/ChannelLensResolver.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "CorvelleApp/Channels/ChannelLocalSettings.h"
#include "CorvelleApp/Desktop/ActionServices.h"
#include "CorvelleApp/Google/GoogleArea.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "CorvelleUI/Settings/UserEmailStore.h"
#include "Support/Log.h"
#include "Support/UserDefaults.h"
#include "VoiceClient/AgentMessage.h"
#include "VoiceClient/VoiceTransport.h"

namespace CorvelleApp {

ChannelsArea::ChannelsArea(Dependencies dependencies)
    : client_(std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
        .baseURL = dependencies.config.restBaseURL,
        .apikey = dependencies.config.publishableKey,
        .identityProvider = dependencies.identityProvider,
        .forceRefresh = std::move(dependencies.forceRefresh),
        .transport = std::move(dependencies.http),
    }))
{
    if (!dependencies.executor || !dependencies.mainQueue) {
        return;
    }
    settings_ = std::make_shared<ChannelLocalSettings>(dependencies.settings);
    CorvelleUI::ChannelCallbacks callbacks;
    callbacks.readSetting = [settings = settings_](const std::string& key) { return settings->read(key); };
    callbacks.writeSetting
        = [settings = settings_](const std::string& key, const std::string& value) { settings->write(key, value); };
    callbacks.channelAsk = [chat = chat_](const std::string& systemPrompt,
                               const std::vector<ChannelsKit::ChannelAskContext::Turn>& earlierTurns,
                               const std::string& prompt, std::stop_token stop) -> std::optional<std::string> {
        std::shared_ptr<VoiceClient::ChatTransport> transport;
        {
            std::lock_guard lock(chat->mutex);
            transport = chat->chat;
        }
        return transport ? askOnce(*transport, systemPrompt, earlierTurns, prompt, stop) : std::nullopt;
    };
    callbacks.enrich = [chat = chat_, client = client_](const ChannelsKit::WovenTranscript& weave,
                           const std::optional<ChannelsKit::MeetingType>& meetingType,
                           std::stop_token stop) -> std::optional<CorvelleUI::CallEnrichment> {
        std::shared_ptr<VoiceClient::ChatTransport> transport;
        {
            std::lock_guard lock(chat->mutex);
            transport = chat->chat;
        }
        return transport ? enrichSharedCall(*client, *transport, weave, meetingType, stop) : std::nullopt;
    };
    // Called on the executor by the page: the mail client takes a moment to open.
    callbacks.sendEmail = [mail = mail_](const ZibboCore::EmailDraft& draft, const std::optional<std::string>& sender) {
        std::shared_ptr<EmailComposing> composer;
        {
            std::lock_guard lock(mail->mutex);
            composer = mail->mail;
        }
        if (!composer) {
            return false;
        }
        const auto failure = composer->compose(draft, sender);
        if (failure) {
            Support::Log::error("Corvelle channels: the follow-up e-mail did not open in the mail client");
        }
        return !failure.has_value();
    };
    if (dependencies.defaults) {
        if (auto address = CorvelleUI::UserEmailStore { dependencies.defaults }.address(); !address.empty()) {
            callbacks.selfEmail = std::move(address);
        }
    }
    callbacks.realtimeFactory = [identity = dependencies.identityProvider,
                                    url = ChannelsKit::ChannelRealtimeClient::makeSocketURL(
                                        dependencies.realtimeBaseURL.value_or(dependencies.config.baseURL),
                                        dependencies.config.publishableKey),
                                    clock = dependencies.clock, executor = dependencies.executor] {
        return std::shared_ptr<ChannelsKit::ChannelRealtime>(ChannelsKit::ChannelRealtimeClient::create({
            .identity = identity,
            .socketURL = url,
            .clock = clock,
            .executor = executor,
        }));
    };
    presenceFactory_ = [identity = dependencies.identityProvider,
                           url = ChannelsKit::ChannelRealtimeClient::makeSocketURL(
                               dependencies.realtimeBaseURL.value_or(dependencies.config.baseURL),
                               dependencies.config.publishableKey),
                           clock = dependencies.clock, executor = dependencies.executor] {
        return ChannelsKit::ChannelRealtimeClient::create({
            .identity = identity,
            .socketURL = url,
            .heartbeatInterval = 30,
            .joinTimeout = 10,
            .clock = clock,
            .executor = executor,
        });
    };
    if (const auto& google = dependencies.google) {
        const std::weak_ptr<GoogleArea> weak = google;
        callbacks.googleConnected = [weak] {
            const auto strong = weak.lock();
            return strong && strong->googleConnected();
        };
        if (google->isAvailable()) {
            callbacks.calendarScheduler = agendaCalendar(weak);
            callbacks.contactsProvider = agendaContacts(weak);
        }
    }
    viewModel_ = CorvelleUI::ChannelsViewModel::create(client_, std::move(callbacks),
        CorvelleUI::ChannelRuntime {
            .executor = dependencies.executor, .mainQueue = dependencies.mainQueue, .sleeper = dependencies.sleeper });
}

ChannelsArea::~ChannelsArea() = default;

CorvelleUI::AgendaCalendarScheduling ChannelsArea::agendaCalendar(std::weak_ptr<GoogleArea> google)
{
    const auto area = [google] {
        auto strong = google.lock();
        if (!strong) {
            throw GoogleKit::GoogleAuthError::disconnected();
        }
        return strong;
    };
    return {
        .createEvent = [area](const CorvelleUI::AgendaCalendarEvent& event,
                           std::stop_token stop) { return area()->createCalendarEvent(event, stop); },
        .updateEvent = [area](const std::string& eventID, const CorvelleUI::AgendaCalendarEvent& event,
                           std::stop_token stop) { area()->updateCalendarEvent(eventID, event, stop); },
        .cancelEvent =
            [area](const std::string& eventID, std::stop_token stop) { area()->cancelCalendarEvent(eventID, stop); },
    };
}

CorvelleUI::AgendaContactsProviding ChannelsArea::agendaContacts(std::weak_ptr<GoogleArea> google)
{
    return { .loadContacts = [google](const std::optional<std::string>& pageToken, std::stop_token stop) {
        const auto strong = google.lock();
        if (!strong) {
            throw GoogleKit::GoogleAuthError::disconnected();
        }
        return strong->loadGoogleContacts(pageToken, stop);
    } };
}

std::vector<CorvelleUI::ChannelShareTarget> ChannelsArea::shareTargets() const
{
    std::vector<CorvelleUI::ChannelShareTarget> targets;
    if (viewModel_) {
        for (const auto& channel : viewModel_->channels()) {
            targets.push_back({ .channelID = channel.id, .channelName = channel.name, .types = {} });
        }
    }
    return targets;
}

void ChannelsArea::setChatTransport(std::shared_ptr<VoiceClient::ChatTransport> chat)
{
    std::lock_guard lock(chat_->mutex);
    chat_->chat = std::move(chat);
}

void ChannelsArea::setEmailComposer(std::shared_ptr<EmailComposing> mail)
{
    std::lock_guard lock(mail_->mutex);
    mail_->mail = std::move(mail);
}

void ChannelsArea::signedInChanged(bool signedIn)
{
    if (viewModel_) {
        viewModel_->signedInChanged(signedIn);
    }
}

void ChannelsArea::followAccount(Support::Observable<CorvelleUI::AccountModel::Phase>& phase)
{
    phaseSink_ = phase.subscribe([this](const CorvelleUI::AccountModel::Phase& now) {
        const bool signedIn = now.kind == CorvelleUI::AccountModel::Phase::Kind::signedIn;
        const auto before = std::exchange(signedIn_, signedIn);
        // Signed in from the start, the list loads too: the ghost's menu offers recording for a
        // channel before the hub was ever shown.
        if (before ? *before != signedIn : signedIn) {
            signedInChanged(signedIn);
        }
    });
}

void ChannelsArea::hubShown(bool signedIn)
{
    // Each time, not only the first: channels joined, left, renamed or deleted from another
    // member's program show when the hub comes forward.
    if (viewModel_ && signedIn) {
        viewModel_->load();
    }
}

std::optional<Support::Url> ChannelsArea::realtimeBaseURL(const Support::UserDefaults& defaults)
{
    const auto text = defaults.stringValue("backend.realtimeURL");
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const auto url = Support::Url::parse(*text);
    if (!url || !url->isSecureOrLoopback()) {
        Support::Log::error("Corvelle channels: realtime address refused (not https, wss or loopback)");
        return std::nullopt;
    }
    return url;
}

std::optional<std::string> ChannelsArea::askOnce(VoiceClient::ChatTransport& chat, const std::string& systemPrompt,
    const std::vector<ChannelsKit::ChannelAskContext::Turn>& earlierTurns, const std::string& prompt,
    std::stop_token stop)
{
    try {
        using Role = VoiceClient::AgentMessage::Role;
        std::vector<VoiceClient::AgentMessage> messages { VoiceClient::AgentMessage(Role::system, systemPrompt) };
        for (const auto& earlier : earlierTurns) {
            messages.emplace_back(
                earlier.role == ChannelsKit::ChannelAskContext::Turn::Role::assistant ? Role::assistant : Role::user,
                earlier.text);
        }
        messages.emplace_back(Role::user, prompt);
        const auto turn = chat.agentTurn(messages, {}, stop);
        if (!turn.isContent() || turn.text().empty()) {
            return std::nullopt;
        }
        return turn.text();
    } catch (const std::exception& error) {
        Support::Log::error("Channel ask failed: {}", error.what());
        return std::nullopt;
    }
}

std::optional<CorvelleUI::CallEnrichment> ChannelsArea::enrichSharedCall(ChannelsKit::ChannelsService& service,
    VoiceClient::ChatTransport& chat, const ChannelsKit::WovenTranscript& weave,
    const std::optional<ChannelsKit::MeetingType>& meetingType, std::stop_token stop)
{
    const auto ref = meetingType ? meetingType->lensRef : std::nullopt;
    std::vector<ChannelsKit::ChannelLens> lenses;
    if (meetingType && ChannelsKit::ChannelLensResolver::isCustomRef(ref)) {
        try {
            lenses = service.listLenses(meetingType->channelID, stop);
        } catch (const std::exception& error) {
            // The summary is still worth having without the channel's own lens.
            Support::Log::error("Corvelle channels: the channel's lenses could not be listed: {}", error.what());
        }
    }
    const auto [instructions, playbook] = ChannelsKit::ChannelLensResolver::resolve(ref, lenses, meetingType);
    const auto prompt = ChannelsKit::ChannelCallSummary::summaryPrompt(weave.lines, instructions, playbook);
    try {
        const auto turn
            = chat.agentTurn({ VoiceClient::AgentMessage(VoiceClient::AgentMessage::Role::user, prompt) }, {}, stop);
        if (!turn.isContent() || turn.text().empty()) {
            return std::nullopt;
        }
        const auto reply = ChannelsKit::ChannelCallSummary::parseSummaryReply(turn.text());
        return CorvelleUI::CallEnrichment { reply.summary, reply.note, reply.performance };
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle channels: the call's analysis failed: {}", error.what());
        return std::nullopt;
    }
}

std::function<bool(const std::string&, const std::string&)> ChannelsArea::sharesWithoutAsking() const
{
    return autoShareConsent(settings_);
}

ChannelsArea::AnalysisOverrideRelay ChannelsArea::onAnalysisOverride() const
{
    return [weak = std::weak_ptr<CorvelleUI::ChannelsViewModel>(viewModel_)](const std::string& channelID,
               const std::string& sessionID, const std::optional<std::string>& visibility,
               const std::optional<std::vector<std::string>>& viewers, const std::optional<std::string>& subject) {
        const auto list = weak.lock();
        if (!list) {
            return;
        }
        const auto channel = list->channelWithID(channelID);
        if (!channel) {
            return;
        }
        list->pageViewModel(*channel)->callsViewModel()->analysis()->setOverride(sessionID, visibility, viewers, subject);
    };
}

ChannelsArea::AnalysisRequestRelay ChannelsArea::onRequestAnalysis() const
{
    return [weak = std::weak_ptr<CorvelleUI::ChannelsViewModel>(viewModel_)](
               const std::string& channelID, const std::string& sessionID) {
        const auto list = weak.lock();
        if (!list) {
            return;
        }
        const auto channel = list->channelWithID(channelID);
        if (!channel) {
            return;
        }
        list->pageViewModel(*channel)->callsViewModel()->analysis()->analyze(sessionID);
    };
}

} // namespace CorvelleApp
