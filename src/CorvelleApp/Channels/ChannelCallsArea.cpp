#include "CorvelleApp/Channels/ChannelCallsArea.h"

#include <algorithm>

#include "CallPipeline/SessionExport.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleApp/Calls/CallBalloons.h"
#include "CorvelleApp/Channels/ChannelCallCoordinator.h"
#include "CorvelleApp/Channels/ChannelCallMenus.h"
#include "CorvelleApp/Channels/SavedCallSharing.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "CorvelleUI/Panels/RecordForChannelPanel.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainThreadTimers.h"

namespace CorvelleApp {

std::shared_ptr<ChannelCallsArea> ChannelCallsArea::create(Dependencies dependencies)
{
    auto area = std::shared_ptr<ChannelCallsArea>(new ChannelCallsArea(std::move(dependencies)));
    const std::weak_ptr<ChannelCallsArea> weak = area;
    area->coordinator_->onSubscribePresence
        = [weak](const std::string&, const std::string& sessionID, const std::string& presenceKey) {
              if (const auto self = weak.lock())
                  self->subscribePresence(sessionID, presenceKey);
          };
    area->coordinator_->onUnsubscribePresence = Support::weakly(weak, &ChannelCallsArea::unsubscribePresence);
    area->coordinator_->onRibbon = [weak](const std::optional<CorvelleUI::CallRibbonState>& ribbon) {
        const auto self = weak.lock();
        if (!self)
            return;
        // A call with its session offers no other channel.
        if (ribbon && self->adHocOffered_)
            self->setAdHocTargets({});
        if (self->dependencies_.setRibbon)
            self->dependencies_.setRibbon(ribbon);
    };
    return area;
}

ChannelCallsArea::~ChannelCallsArea()
{
    unsubscribePresence();
}

void ChannelCallsArea::subscribePresence(const std::string& sessionID, const std::string& presenceKey)
{
    unsubscribePresence();
    if (!dependencies_.makePresenceClient)
        return;
    presence_ = dependencies_.makePresenceClient();
    if (!presence_)
        return;
    const std::weak_ptr<ChannelCallCoordinator> coordinator = coordinator_;
    const auto mainQueue = dependencies_.mainQueue;
    const std::weak_ptr<ChannelsKit::ChannelRealtimeClient> client = presence_;
    // Both arrive on the client's queue; the coordinator hears them on the UI thread, and only
    // while this client is still the call's.
    using Dots = std::vector<CorvelleUI::CallRibbonState::PresenceDot>;
    auto present = Support::onMainQueue(
        mainQueue, Support::weakly(coordinator, [client](ChannelCallCoordinator& strong, const Dots& dots) {
            if (!client.expired())
                strong.updatePresence(dots);
        }));
    presence_->setOnPresence([present](const std::vector<ChannelsKit::PresenceEntry>& entries) {
        Dots dots;
        for (const auto& entry : entries)
            dots.push_back(presenceDot(entry));
        present(std::move(dots));
    });
    // No stale names while the socket is down: the next presence state brings them back, once
    // the client that gave up joins again.
    auto degraded = Support::onMainQueue(mainQueue,
        Support::weakly(coordinator, [area = weak_from_this(), client, sessionID](ChannelCallCoordinator& strong) {
            if (client.expired())
                return;
            strong.updatePresence({});
            Support::weakly(area, &ChannelCallsArea::retryPresenceLater)(client, sessionID);
        }));
    presence_->setConnectionState([degraded](ChannelsKit::RealtimeConnectionState state) {
        if (state == ChannelsKit::RealtimeConnectionState::degraded)
            degraded();
    });
    const auto& identity = dependencies_.channels ? dependencies_.channels->identity() : std::nullopt;
    presence_->start({ ChannelsKit::RealtimeTopic { ChannelCallCoordinator::presenceTopic(sessionID), {}, true } });
    presence_->track({ { "uid", presenceKey },
        { "name",
            displayName(identity && !identity->email.empty() ? std::optional(identity->email) : std::nullopt) } });
}

void ChannelCallsArea::retryPresenceLater(
    const std::weak_ptr<ChannelsKit::ChannelRealtimeClient>& client, const std::string& sessionID)
{
    if (!dependencies_.timers || client.lock() != presence_)
        return;
    presenceRetry_ = dependencies_.timers->schedule(presenceRetrySeconds, [area = weak_from_this(), client, sessionID] {
        const auto self = area.lock();
        const auto strong = client.lock();
        if (!self || !strong || strong != self->presence_)
            return;
        Support::Log::info("Corvelle record for channel: joining the call's presence again");
        // The client keeps what it tracked, and tracks it again once it has joined.
        strong->start({ ChannelsKit::RealtimeTopic { ChannelCallCoordinator::presenceTopic(sessionID), {}, true } });
    });
}

void ChannelCallsArea::unsubscribePresence()
{
    presenceRetry_.reset();
    if (const auto stopping = std::exchange(presence_, nullptr))
        stopping->stop();
}

CorvelleUI::CallRibbonState::PresenceDot ChannelCallsArea::presenceDot(const ChannelsKit::PresenceEntry& entry)
{
    const auto uid = entry.payload.find("uid");
    const auto name = entry.payload.find("name");
    return { uid != entry.payload.end() && !uid->second.empty() ? uid->second : entry.key,
        name != entry.payload.end() && !name->second.empty() ? name->second : std::string("Someone") };
}

std::string ChannelCallsArea::displayName(const std::optional<std::string>& email)
{
    if (!email)
        return "Someone";
    const auto at = email->find('@');
    const auto local = email->substr(0, at);
    return local.empty() ? std::string("Someone") : local;
}

ChannelCallsArea::ChannelCallsArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , panel_(std::make_shared<CorvelleUI::RecordForChannelPanel>(dependencies_.panelServices))
{
    auto nowMs = dependencies_.nowMs;
    if (!nowMs)
        nowMs = [] { return static_cast<double>(Support::Date::now().microsecondsSince1970()) / 1000.0; };
    coordinator_ = ChannelCallCoordinator::create(
        dependencies_.service, std::move(nowMs), Support::AsyncFlow(dependencies_.executor, dependencies_.mainQueue));
    coordinator_->onAnalysisOverride = dependencies_.analysisOverride;
    coordinator_->onRequestAnalysis = dependencies_.requestAnalysis;
    coordinator_->onUndoFailed = dependencies_.undoFailed;
    coordinator_->onShareOfferCard = dependencies_.offerShare;
    coordinator_->onUndoCard = dependencies_.shared;
    coordinator_->sharesWithoutAsking = dependencies_.sharesWithoutAsking;
}

bool ChannelCallsArea::hasChannels() const
{
    return dependencies_.channels && !dependencies_.channels->channels().empty();
}

void ChannelCallsArea::openRecordForChannel()
{
    // Without channels there is nothing to record for (the ghost menu hides the entry too).
    if (!dependencies_.channels || dependencies_.channels->channels().empty() || !dependencies_.service)
        return;
    const auto& identity = dependencies_.channels->identity();
    const std::optional<std::string> myUserID
        = identity && !identity->userID.empty() ? std::optional(identity->userID) : std::nullopt;
    const std::optional<std::string> myEmail
        = identity && !identity->email.empty() ? std::optional(identity->email) : std::nullopt;
    const Support::AsyncFlow flow(dependencies_.executor, dependencies_.mainQueue);
    const std::weak_ptr<ChannelsKit::ChannelsService> service = dependencies_.service;
    const std::weak_ptr<ChannelCallsArea> weak = weak_from_this();

    CorvelleUI::RecordForChannelViewModel::Inputs inputs;
    inputs.channels = dependencies_.channels->channels();
    inputs.myUserID = myUserID;
    inputs.myEmail = myEmail;
    inputs.loadTypes = [flow, service, weak](const std::string& channelID, auto done) {
        flow.runWeakly(
            weak,
            [service, channelID](std::stop_token stop) {
                const auto strong = service.lock();
                try {
                    return strong ? strong->listMeetingTypes(channelID, stop)
                                  : std::vector<ChannelsKit::MeetingType> {};
                } catch (const std::exception& error) {
                    Support::Log::info("Corvelle record for channel: meeting types unreadable: {}", error.what());
                    return std::vector<ChannelsKit::MeetingType> {};
                }
            },
            [done](ChannelCallsArea&, std::vector<ChannelsKit::MeetingType> types) { done(std::move(types)); });
    };
    inputs.loadMembers = [flow, service, weak, myUserID, myEmail](const std::string& channelID, auto done) {
        flow.runWeakly(
            weak,
            [service, channelID, myUserID, myEmail](std::stop_token stop) {
                std::vector<CorvelleUI::ChannelMemberDisplay> shown;
                const auto strong = service.lock();
                try {
                    if (strong) {
                        for (const auto& member : strong->listMembers(channelID, stop)) {
                            // Only the user's own address is known here.
                            const bool mine = myUserID && *myUserID == member.userID;
                            shown.push_back({ member.userID, mine ? myEmail : std::nullopt,
                                std::string(ChannelsKit::toString(member.role)) });
                        }
                    }
                } catch (const std::exception& error) {
                    Support::Log::info("Corvelle record for channel: members unreadable: {}", error.what());
                    shown.clear();
                }
                return shown;
            },
            [done](ChannelCallsArea&, std::vector<CorvelleUI::ChannelMemberDisplay> members) {
                done(std::move(members));
            });
    };
    auto model = std::make_shared<CorvelleUI::RecordForChannelViewModel>(std::move(inputs));
    const bool dark = dependencies_.palette ? dependencies_.palette().isDark : false;
    const std::weak_ptr<CorvelleUI::RecordForChannelViewModel> weakModel = model;
    model->onStart = Support::weakly(weak, &ChannelCallsArea::startForChannel);
    model->onCancel = Support::weakly(weak, &ChannelCallsArea::dismissRecordForChannel);
    model->onOpenMenu = [weakModel, dark](CorvelleUI::RecordForChannelMenu menu, QPointF position) {
        if (const auto strong = weakModel.lock())
            ChannelCallMenus::popup(*strong, menu, dark, position);
    };
    model->load([weak, model] {
        const auto self = weak.lock();
        if (!self)
            return;
        const auto anchor = self->dependencies_.anchor ? self->dependencies_.anchor() : std::nullopt;
        if (!anchor)
            return;
        self->panel_->show(model,
            self->dependencies_.palette ? self->dependencies_.palette() : CorvelleUI::HubPalette::day(), *anchor);
    });
}

void ChannelCallsArea::dismissRecordForChannel()
{
    panel_->dismiss();
}

void ChannelCallsArea::startForChannel(const CorvelleUI::RecordForChannelChoice& choice)
{
    panel_->dismiss();
    if (dependencies_.isRecording && dependencies_.isRecording())
        return;
    pendingChoice_ = choice;
    Support::Log::info("Corvelle record for channel: start channel={}", choice.channelID);
    // The call's start skips automatic anchoring and offers no channels while the chosen
    // session is on its way.
    coordinator_->setExplicitAnchorPending(true);
    if (dependencies_.startRecording)
        dependencies_.startRecording();
    if (dependencies_.isRecording && !dependencies_.isRecording()) {
        coordinator_->setExplicitAnchorPending(false);
        return;
    }
    makeExplicitSession(choice, Overrides::fromChoice);
}

void ChannelCallsArea::makeExplicitSession(
    const CorvelleUI::RecordForChannelChoice& choice, Overrides overrides, std::optional<std::string> fetchTypeID)
{
    const auto call = coordinator_->currentCall();
    const auto& identity = dependencies_.channels ? dependencies_.channels->identity() : std::nullopt;
    const std::optional<std::string> myUserID
        = identity && !identity->userID.empty() ? std::optional(identity->userID) : std::nullopt;
    std::vector<std::string> participants;
    if (myUserID)
        participants.push_back(*myUserID);
    if (!choice.subjectID.empty() && (!myUserID || choice.subjectID != *myUserID))
        participants.push_back(choice.subjectID);
    struct Made {
        std::optional<ChannelsKit::CallSession> session;
        std::optional<ChannelsKit::MeetingType> type;
        // The channel's types when they were read for this share (empty when the read failed).
        std::optional<std::vector<ChannelsKit::MeetingType>> fetchedTypes;
    };
    const Support::AsyncFlow flow(dependencies_.executor, dependencies_.mainQueue);
    flow.runWeakly(
        shared_from_this(),
        [service = dependencies_.service, choice, participants, fetchTypeID](std::stop_token stop) {
            Made made;
            made.type = choice.meetingType;
            if (fetchTypeID) {
                try {
                    made.fetchedTypes = service->listMeetingTypes(choice.channelID, stop);
                } catch (const std::exception& error) {
                    Support::Log::info("Corvelle record for channel: meeting types unreadable: {}", error.what());
                    made.fetchedTypes.emplace();
                }
                const auto found = std::find_if(made.fetchedTypes->begin(), made.fetchedTypes->end(),
                    [&](const auto& row) { return row.id == *fetchTypeID; });
                if (found != made.fetchedTypes->end())
                    made.type = *found;
            }
            const auto& type = made.type;
            const auto title = ChannelCallCoordinator::sessionTitle(
                type ? std::optional(type->name) : std::nullopt, Support::Date::now());
            const std::string visibility = type ? type->defaultVisibility : std::string("channel");
            try {
                made.session = service->createSession(choice.channelID, std::nullopt,
                    type ? std::optional(type->id) : std::nullopt, title, visibility, participants, stop);
            } catch (const std::exception& error) {
                Support::Log::info("Corvelle record for channel: session not made: {}", error.what());
            }
            return made;
        },
        [choice, call, myUserID, overrides](ChannelCallsArea& self, Made made) {
            if (made.fetchedTypes)
                self.meetingTypeCache_[choice.channelID] = *made.fetchedTypes;
            auto& session = made.session;
            // A session that answers after its call is over, or after the next began, is not adopted.
            const bool current = self.coordinator_->currentCall() == call;
            if (current)
                self.coordinator_->setExplicitAnchorPending(false);
            if (!session) {
                if (current && self.dependencies_.showNotice)
                    self.dependencies_.showNotice(
                        unreachableText(choice.channelName), "exclamationmark.triangle", nullptr);
                return;
            }
            if (!current) {
                Support::Log::info("Corvelle record for channel: a session made after its call is left");
                return;
            }
            Support::Log::info("Corvelle record for channel: the call is in its session");
            ChannelCallCoordinator::Anchor anchor;
            anchor.session = std::move(*session);
            anchor.channelName = choice.channelName;
            anchor.type = made.type;
            anchor.explicitConsent = true;
            if (overrides == Overrides::fromChoice) {
                anchor.analysisVisibilityOverride = std::string(ChannelsKit::toString(choice.visibility));
                if (choice.visibility == ChannelsKit::AnalysisVisibility::custom)
                    anchor.analysisViewersOverride = choice.viewers;
                if (!choice.subjectID.empty())
                    anchor.analysisSubjectOverride = choice.subjectID;
            }
            if (myUserID)
                self.coordinator_->setMyUserID(myUserID);
            self.coordinator_->adoptAnchor(std::move(anchor), myUserID);
        });
}

void ChannelCallsArea::callStarted()
{
    coordinator_->callStarted();
    // While the chosen session is being made the call has its channel: no others are offered.
    setAdHocTargets(
        coordinator_->offersAdHocTargets() ? channelShareTargets() : std::vector<CorvelleUI::ChannelShareTarget> {});
}

void ChannelCallsArea::setAdHocTargets(std::vector<CorvelleUI::ChannelShareTarget> targets)
{
    adHocOffered_ = !targets.empty();
    if (dependencies_.setAdHocShareTargets)
        dependencies_.setAdHocShareTargets(std::move(targets));
}

double ChannelCallsArea::nowMs() const
{
    return dependencies_.nowMs ? dependencies_.nowMs()
                               : static_cast<double>(Support::Date::now().microsecondsSince1970()) / 1000.0;
}

void ChannelCallsArea::prefetchChannelTypes(const std::vector<ChannelsKit::Channel>& channels)
{
    if (!dependencies_.service)
        return;
    const double now = nowMs();
    const Support::AsyncFlow flow(dependencies_.executor, dependencies_.mainQueue);
    for (const auto& channel : channels) {
        const auto read = typeReads_.find(channel.id);
        // A channel is read once; one whose read failed is asked again, a minute apart at most.
        if (read != typeReads_.end() && !(read->second.failed && now - read->second.askedAtMs >= typeRetryMs))
            continue;
        typeReads_[channel.id] = TypeRead { now, false };
        flow.runWeakly(
            shared_from_this(),
            [service = dependencies_.service, channelID = channel.id](
                std::stop_token stop) -> std::optional<std::vector<ChannelsKit::MeetingType>> {
                try {
                    return service->listMeetingTypes(channelID, stop);
                } catch (const std::exception& error) {
                    Support::Log::info("Corvelle channel calls: meeting types unread: {}", error.what());
                    return std::nullopt;
                }
            },
            [channelID = channel.id](
                ChannelCallsArea& self, std::optional<std::vector<ChannelsKit::MeetingType>> types) {
                if (!types) {
                    self.typeReads_[channelID].failed = true;
                    return;
                }
                std::vector<CorvelleUI::ChannelShareType> shareTypes;
                for (const auto& type : *types)
                    shareTypes.push_back({ type.id, type.name, type.emoji });
                self.meetingTypeCache_[channelID] = std::move(*types);
                self.shareTypeCache_[channelID] = std::move(shareTypes);
            });
    }
}

std::vector<CorvelleUI::ChannelShareTarget> ChannelCallsArea::channelShareTargets()
{
    if (!dependencies_.channels)
        return {};
    const auto channels = dependencies_.channels->channels();
    if (channels.empty())
        return {};
    prefetchChannelTypes(channels);
    std::vector<CorvelleUI::ChannelShareTarget> targets;
    for (const auto& channel : channels) {
        const auto cached = shareTypeCache_.find(channel.id);
        targets.push_back({ channel.id, channel.name,
            cached != shareTypeCache_.end() ? cached->second : std::vector<CorvelleUI::ChannelShareType> {} });
    }
    return targets;
}

void ChannelCallsArea::shareSavedCall(
    const std::string& callID, const std::string& channelID, const std::optional<std::string>& meetingTypeID)
{
    if (!dependencies_.service || !dependencies_.store || !dependencies_.executor)
        return;
    dependencies_.executor->spawn([service = dependencies_.service, store = dependencies_.store, callID, channelID,
                                      meetingTypeID](std::stop_token stop) {
        SavedCallSharing::shareToChannel(*service, *store, callID, channelID, meetingTypeID, stop);
    });
}

void ChannelCallsArea::addSavedCallToSession(
    const std::string& callID, const std::string& sessionID, const std::optional<std::string>& meetingTypeID)
{
    if (!dependencies_.service || !dependencies_.store || !dependencies_.executor)
        return;
    dependencies_.executor->spawn([service = dependencies_.service, store = dependencies_.store, callID, sessionID,
                                      meetingTypeID](std::stop_token stop) {
        SavedCallSharing::addToSession(*service, *store, callID, sessionID, meetingTypeID, stop);
    });
}

void ChannelCallsArea::callStartedWithoutLiveSession()
{
    coordinator_->callStartedWithoutLiveSession();
}

void ChannelCallsArea::callStoppedWithoutLiveSession(const std::string& callID)
{
    // No live transcript will hand this call's side over: the saved call will, once processed.
    if (auto snapshot = std::exchange(stoppedSnapshot_, std::nullopt))
        savedCallSnapshots_.insert_or_assign(callID, std::move(*snapshot));
}

void ChannelCallsArea::callProcessed(const std::string& callID, bool saved, const CallPipeline::SpokenTracks& spoken)
{
    if (auto waiting = trackSides_.extract(callID)) {
        auto& pending = waiting.mapped();
        if (!saved) {
            // The call keeps its audio for another try; nothing of it goes to the channel.
            Support::Log::info("Corvelle channel calls: the call's processing failed; its side is not shared");
            return;
        }
        auto side = sideAt(pending.recordedAtWallMs, pending.seconds);
        side.segments = CallPipeline::SessionExport::trackSegments(spoken.you, spoken.them, pending.recordedAtWallMs);
        coordinator_->finalize(pending.snapshot, std::move(side));
        return;
    }
    const auto found = savedCallSnapshots_.find(callID);
    if (found == savedCallSnapshots_.end())
        return;
    const auto snapshot = std::move(found->second);
    savedCallSnapshots_.erase(found);
    if (!saved)
        return;
    offerSavedCall(callID, snapshot, ChannelCallCoordinator::shareOfferText(snapshot.channelName, snapshot.typeName));
}

void ChannelCallsArea::offerSavedCall(
    const std::string& callID, const ChannelCallCoordinator::FinalizeSnapshot& snapshot, const std::string& label)
{
    if (!dependencies_.offerShare)
        return;
    dependencies_.offerShare(label, [weak = weak_from_this(), callID, snapshot] {
        const auto self = weak.lock();
        if (!self || !self->dependencies_.service || !self->dependencies_.store)
            return;
        const Support::AsyncFlow flow(self->dependencies_.executor, self->dependencies_.mainQueue);
        flow.runWeakly(
            self,
            [service = self->dependencies_.service, store = self->dependencies_.store, callID, snapshot](
                std::stop_token stop) {
                return SavedCallSharing::addToSession(
                    *service, *store, callID, snapshot.sessionID, snapshot.meetingTypeID, stop);
            },
            [callID, snapshot](ChannelCallsArea& area, bool shared) {
                if (!shared) {
                    area.offerSavedCall(
                        callID, snapshot, ChannelCallCoordinator::shareFailedText(snapshot.channelName));
                    return;
                }
                if (snapshot.autoAnalyze && area.dependencies_.requestAnalysis)
                    area.dependencies_.requestAnalysis(snapshot.channelID, snapshot.sessionID);
            });
    });
}

void ChannelCallsArea::adHocShare(const std::string& channelID, const std::optional<std::string>& meetingTypeID)
{
    if (coordinator_->anchor() || coordinator_->explicitAnchorPending())
        return;
    CorvelleUI::RecordForChannelChoice choice;
    choice.channelID = channelID;
    choice.channelName = "channel";
    if (dependencies_.channels) {
        for (const auto& channel : dependencies_.channels->channels()) {
            if (channel.id == channelID) {
                choice.channelName = channel.name;
                break;
            }
        }
    }
    coordinator_->setExplicitAnchorPending(true);
    setAdHocTargets({});
    // The type comes from the channel's cached list; a list without it is read again.
    std::optional<std::string> fetchTypeID;
    if (meetingTypeID) {
        const auto cached = meetingTypeCache_.find(channelID);
        if (cached != meetingTypeCache_.end()) {
            const auto type = std::find_if(cached->second.begin(), cached->second.end(),
                [&](const auto& row) { return row.id == *meetingTypeID; });
            if (type != cached->second.end())
                choice.meetingType = *type;
        }
        if (!choice.meetingType)
            fetchTypeID = meetingTypeID;
    }
    makeExplicitSession(choice, Overrides::none, fetchTypeID);
}

void ChannelCallsArea::callStopped()
{
    coordinator_->callStopped();
    coordinator_->setExplicitAnchorPending(false);
    setAdHocTargets({});
    stoppedSnapshot_ = coordinator_->takeSnapshot();
    // Whatever the anchor was, the call's presence ends with its recording.
    unsubscribePresence();
    pendingChoice_.reset();
}

ChannelCallCoordinator::CallSide ChannelCallsArea::sideAt(double recordedAtWallMs, double seconds) const
{
    ChannelCallCoordinator::CallSide side;
    side.recordedAt
        = Support::Date::fromMicrosecondsSince1970(static_cast<std::int64_t>(recordedAtWallMs * 1000)).iso8601();
    side.durationSeconds = seconds;
    return side;
}

void ChannelCallsArea::liveCallFinished(const CallPipeline::LiveTranscript& transcript, double recordedAtWallMs,
    double seconds, const std::string& callID, bool liveTranscriptKept)
{
    auto snapshot = std::exchange(stoppedSnapshot_, std::nullopt);
    if (!snapshot)
        return;
    if (!liveTranscriptKept) {
        // The call is transcribed from its tracks: its side is that transcript, once made.
        trackSides_.insert_or_assign(callID, TrackSide { std::move(*snapshot), recordedAtWallMs, seconds });
        return;
    }
    auto side = sideAt(recordedAtWallMs, seconds);
    side.segments = CallPipeline::SessionExport::segments(transcript, recordedAtWallMs);
    coordinator_->finalize(*snapshot, std::move(side));
}

void ChannelCallsArea::ribbonPicked(const std::string& meetingID)
{
    coordinator_->selectMeeting(meetingID.empty() ? std::nullopt : std::optional(meetingID));
}

std::string ChannelCallsArea::unreachableText(const std::string& channelName)
{
    return "Couldn't reach #" + channelName + " \u2014 this call stays on this computer.";
}

void ChannelCallsArea::attachToCalls(
    CallBalloons& balloons, CorvelleUI::CallsViewModel& page, LiveTranscriptOverlay* live)
{
    const std::weak_ptr<ChannelCallsArea> channelCalls = weak_from_this();
    balloons.channelCallStarted = Support::weakly(channelCalls, &ChannelCallsArea::callStarted);
    balloons.channelCallStopped = Support::weakly(channelCalls, &ChannelCallsArea::callStopped);
    balloons.channelCallStartedWithoutLive
        = Support::weakly(channelCalls, &ChannelCallsArea::callStartedWithoutLiveSession);
    balloons.channelCallStoppedWithoutLive
        = Support::weakly(channelCalls, &ChannelCallsArea::callStoppedWithoutLiveSession);
    balloons.channelCallProcessed = Support::weakly(channelCalls, &ChannelCallsArea::callProcessed);
    // The calls page shares saved calls to the channels, with the meeting types read so far.
    page.actions.shareTargets = [channelCalls] {
        const auto strong = channelCalls.lock();
        return strong ? strong->channelShareTargets() : std::vector<CorvelleUI::ChannelShareTarget> {};
    };
    page.shareOffer()->findCompatibleSession
        = [service = dependencies_.service, store = dependencies_.store](const std::string& callID,
              const std::string& channelID) -> std::optional<CorvelleUI::CallShareOffer::CompatibleSession> {
        if (!service || !store) {
            return std::nullopt;
        }
        return SavedCallSharing::findCompatibleSession(*service, *store, callID, channelID, {});
    };
    page.shareOffer()->onShareToChannel = Support::weakly(channelCalls, &ChannelCallsArea::shareSavedCall);
    page.shareOffer()->onAddToSession = Support::weakly(channelCalls, &ChannelCallsArea::addSavedCallToSession);
    balloons.channelCallFinished = Support::weakly(channelCalls, &ChannelCallsArea::liveCallFinished);
    if (live) {
        live->onRibbonPicked = [channelCalls](const QString& id) {
            if (const auto strong = channelCalls.lock()) {
                strong->ribbonPicked(id.toStdString());
            }
        };
        live->onAdHocShare = [channelCalls](const QString& channelID, const QString& typeID) {
            if (const auto strong = channelCalls.lock()) {
                strong->adHocShare(channelID.toStdString(),
                    typeID.isEmpty() ? std::nullopt : std::optional(typeID.toStdString()));
            }
        };
    }
    // A recording that starts by any road closes the sheet.
    balloons.dismissRecordForChannel = Support::weakly(channelCalls, &ChannelCallsArea::dismissRecordForChannel);
}

} // namespace CorvelleApp
