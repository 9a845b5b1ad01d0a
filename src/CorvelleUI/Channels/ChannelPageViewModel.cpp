#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include "ChannelsKit/ChannelsError.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageSetter.h"
#include "CorvelleUI/Channels/Chat/ChannelChatTab.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksTab.h"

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

std::string channelFailureText(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const ChannelsError*>(&failure)) {
        return std::string(error->userMessage());
    }
    return ChannelPageCopy::somethingWentWrong;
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
    , settings_ { .seeded = std::move(seeds.seededSettings) }
    , overview_ { .seeded = std::move(seeds.seededOverview) }
    , agenda_ { .seeded = std::move(seeds.seededAgenda) }
    , calls_ { .seeded = std::move(seeds.seededCalls) }
    , dashboard_ { .seeded = std::move(seeds.seededDashboard) }
    , reports_ { .seeded = std::move(seeds.seededReports) }
{
    const bool seededMessages = !seeds.messages.empty();
    if (seededMessages) {
        messageModel_->resetRows(std::move(seeds.messages));
    }
    // Made with its rows, the page needs no full reload; the mentions among them count at once.
    const bool seeded = !context_->members().empty() || seededMessages || !tasks_->list().empty();
    feed_ = new ChannelPageFeed(*context_, *this, seeded);
    seen_ = new ChannelPageSeen(*context_, *this);
    memberForm_ = new ChannelPageMemberForm(*context_, *this);
}

ChannelPageViewModel::~ChannelPageViewModel() = default;

// --- Published state ---------------------------------------------------------------------------

CHANNEL_PAGE_SETTER(ChannelPageViewModel, setShowWelcome, showWelcome_, bool, showWelcomeChanged)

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
        seen_->markSeen();
    }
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

} // namespace CorvelleUI
