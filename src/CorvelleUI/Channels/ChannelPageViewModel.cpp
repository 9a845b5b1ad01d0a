#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include "ChannelsKit/ChannelsError.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Chat/ChannelChatTab.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksTab.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::ChannelsError;

std::string channelFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChannelsError& error) {
        return std::string(error.userMessage());
    } catch (...) {
        return ChannelPageCopy::somethingWentWrong;
    }
}

std::shared_ptr<ChannelPageViewModel> ChannelPageViewModel::create(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    Seeds seeds, ChannelRuntime runtime)
{
    return std::shared_ptr<ChannelPageViewModel>(new ChannelPageViewModel(
        std::move(channel), std::move(service), std::move(identity), std::move(seeds), std::move(runtime)));
}

ChannelPageViewModel::ChannelPageViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    Seeds seeds, ChannelRuntime runtime)
    : context_(new ChannelContext(std::move(channel), std::move(service), std::move(identity), std::move(runtime),
          std::move(seeds.members), std::move(seeds.emailByUserID), this))
    , messageModel_(new ChannelMessageListModel(this))
    , chat_(new ChannelChatTab(*context_, *this))
    , tasks_(new ChannelTasksTab(*context_, *this, std::move(seeds.tasks)))
    , seededSettings_(std::move(seeds.seededSettings))
    , seededOverview_(std::move(seeds.seededOverview))
    , seededAgenda_(std::move(seeds.seededAgenda))
    , seededCalls_(std::move(seeds.seededCalls))
    , seededDashboard_(std::move(seeds.seededDashboard))
    , seededReports_(std::move(seeds.seededReports))
{
    const bool seededMessages = !seeds.messages.empty();
    if (seededMessages) {
        messageModel_->resetRows(std::move(seeds.messages));
    }
    if (!context_->members().empty() || seededMessages || !tasks_->list().empty()) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
    if (seededMessages) {
        unseenMentionCount_ = countUnseenMentions(messages(), std::nullopt, context_->myUserID(), times_);
    }
}

ChannelPageViewModel::~ChannelPageViewModel()
{
    restartWait_.requestStop();
    if (realtime_) {
        realtime_->stop();
    }
}

// --- Published state ---------------------------------------------------------------------------

#define CHANNEL_PAGE_SETTER(name, member, type, signal)                                                                \
    void ChannelPageViewModel::name(type value)                                                                        \
    {                                                                                                                  \
        if (member == value) {                                                                                         \
            return;                                                                                                    \
        }                                                                                                              \
        member = std::move(value);                                                                                     \
        Q_EMIT signal();                                                                                               \
    }

CHANNEL_PAGE_SETTER(setPhase, phase_, ChannelsLoadPhase, phaseChanged)
CHANNEL_PAGE_SETTER(setShowWelcome, showWelcome_, bool, showWelcomeChanged)
CHANNEL_PAGE_SETTER(setIsRefreshing, isRefreshing_, bool, isRefreshingChanged)
CHANNEL_PAGE_SETTER(setRealtimeDegraded, realtimeDegraded_, bool, realtimeDegradedChanged)
CHANNEL_PAGE_SETTER(setAddMemberError, addMemberError_, std::optional<std::string>, addMemberErrorChanged)
CHANNEL_PAGE_SETTER(setIsAddingMember, isAddingMember_, bool, isAddingMemberChanged)
CHANNEL_PAGE_SETTER(setHasOlderMessages, hasOlderMessages_, bool, hasOlderMessagesChanged)
CHANNEL_PAGE_SETTER(setUnseenMentionCount, unseenMentionCount_, int, unseenMentionCountChanged)
CHANNEL_PAGE_SETTER(setAddMemberEmail, addMemberEmail_, std::string, addMemberEmailChanged)

#undef CHANNEL_PAGE_SETTER

void ChannelPageViewModel::setSubTab(ChannelSubTab tab)
{
    const auto previous = subTab_;
    if (previous == tab) {
        return;
    }
    subTab_ = tab;
    Q_EMIT subTabChanged();
    noteSubTabChange(previous);
}

void ChannelPageViewModel::setSubTabText(const QString& text)
{
    if (const auto tab = channelSubTabFromString(text.toStdString())) {
        setSubTab(*tab);
    }
}

void ChannelPageViewModel::noteSubTabChange(ChannelSubTab previous)
{
    if (subTab_ == ChannelSubTab::notes && previous != ChannelSubTab::notes) {
        markSeen();
    }
}

void ChannelPageViewModel::setOpenRecordingSessionID(std::optional<std::string> sessionID)
{
    openRecordingSessionID_ = std::move(sessionID);
    if (realtime_) {
        realtime_->stop();
        realtime_->start(realtimeTopics());
    }
}

QObject* ChannelPageViewModel::chatObject() const
{
    return chat_;
}

QObject* ChannelPageViewModel::tasksObject() const
{
    return tasks_;
}

// --- Members and the welcome card ------------------------------------------------------------------

std::string ChannelPageViewModel::welcomeTitle(const std::string& channelName)
{
    return ChannelPageCopy::welcomePrefix + channelName;
}

std::string ChannelPageViewModel::emptyChatHint() const
{
    return context_->members().size() == 1 ? ChannelPageCopy::emptyChatAlone : ChannelPageCopy::emptyChatTeam;
}

void ChannelPageViewModel::dismissWelcome()
{
    setShowWelcome(false);
    if (callbacks.writeSetting) {
        callbacks.writeSetting(ChannelPageCopy::welcomedKey + context_->channel().id, "1");
    }
}

void ChannelPageViewModel::addMember()
{
    if (!context_->service()) {
        return;
    }
    auto email = Support::Text::trimmed(addMemberEmail_);
    if (email.empty()) {
        return;
    }
    setIsAddingMember(true);
    setAddMemberError(std::nullopt);
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(shared_from_this(),
        [service = context_->service(), email](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->lookupProfileByEmail(email, stop); });
        },
        [this](ChannelFlow::Outcome<std::optional<ChannelsKit::ProfileLookup>> lookup) {
            if (!lookup.ok()) {
                setAddMemberError(channelFailureText(lookup.error));
                setIsAddingMember(false);
                return;
            }
            if (!*lookup.value) {
                setAddMemberError(std::string(ChannelPageCopy::noAccount));
                setIsAddingMember(false);
                return;
            }
            const auto profile = **lookup.value;
            context_->noteEmail(profile.userID, profile.email);
            // The avatars and their tooltips show the address from now on.
            Q_EMIT membersChanged();
            for (const auto& member : context_->members()) {
                if (member.userID == profile.userID) {
                    setAddMemberEmail("");
                    setIsAddingMember(false);
                    return;
                }
            }
            const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
            flow.run(shared_from_this(),
                [service = context_->service(), channelID = context_->channel().id, userID = profile.userID](std::stop_token stop) {
                    return ChannelFlow::attempt([&] { return service->addMember(channelID, userID, stop); });
                },
                [this](ChannelFlow::Outcome<ChannelsKit::ChannelMember> added) {
                    if (added.ok()) {
                        context_->addMember(*added.value);
                        Q_EMIT membersChanged();
                        setAddMemberEmail("");
                    } else {
                        // Whatever failed, the form says so: an unknown failure has the general text.
                        setAddMemberError(channelFailureText(added.error));
                    }
                    setIsAddingMember(false);
                });
        });
}

} // namespace CorvelleUI
