// The page's seen marker and its unseen mentions.

#include "CorvelleUI/Channels/ChannelPageSeen.h"

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageSetter.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"

namespace CorvelleUI {

ChannelPageSeen::ChannelPageSeen(ChannelContext& context, ChannelPageViewModel& page)
    : QObject(&page)
    , context_(context)
    , page_(page)
{
    if (!page_.messages().empty()) {
        unseenMentionCount_ = countUnseenMentions(page_.messages(), std::nullopt, context_.myUserID(), times_);
    }
}

CHANNEL_PAGE_SETTER(ChannelPageSeen, setUnseenMentionCount, unseenMentionCount_, int, unseenMentionCountChanged)

void ChannelPageSeen::recount()
{
    // Each row's instant was parsed when it came in; only the marker is read here.
    const auto marker = times_.instant(marker_);
    setUnseenMentionCount(context_.identity() ? countUnseenMentions(
                              page_.messages(), page_.messageModel()->instants(), marker, context_.identity()->userID)
                                              : 0);
    if (page_.onUnseenCountChanged) {
        page_.onUnseenCountChanged(context_.channel().id, unseenMentionCount_);
    }
}

void ChannelPageSeen::markSeenOrRecount()
{
    if (page_.subTab() == ChannelSubTab::notes) {
        markSeen();
    } else {
        recount();
    }
}

void ChannelPageSeen::write(const std::string& marker)
{
    marker_ = marker;
    if (page_.callbacks.writeSetting) {
        page_.callbacks.writeSetting(ChannelPageCopy::seenKey + context_.channel().id, marker);
    }
}

void ChannelPageSeen::markSeen()
{
    ++marks_;
    if (const auto newest = newestCreatedAt(page_.messages(), times_)) {
        write(*newest);
    }
    recount();
    if (!context_.service()) {
        return;
    }
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->markSeen(channelID, stop); },
        [this](const ChannelsKit::ChannelSeen& seen) {
            if (seen.lastSeenAt) {
                write(*seen.lastSeenAt);
                recount();
            }
        },
        // The local marker stands; the next visit tells the server again.
        [](const std::exception&) {});
}

void ChannelPageSeen::restore(std::optional<std::string> localMarker, std::function<void()> done)
{
    marker_ = page_.callbacks.readSetting ? std::move(localMarker) : std::nullopt;
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->getSeen(channelID, stop); },
        [this, done, marksBefore = marks_](const std::optional<ChannelsKit::ChannelSeen>& seen) {
            // A visit marked while the record was on its way is newer than the record, and was
            // already sent and counted.
            if (marks_ != marksBefore) {
                done();
                return;
            }
            // The server's record of the visit wins over the local one.
            if (seen && seen->lastSeenAt) {
                write(*seen->lastSeenAt);
            }
            markSeenOrRecount();
            done();
        },
        [this, done, marksBefore = marks_](const std::exception&) {
            if (marks_ == marksBefore) {
                markSeenOrRecount();
            }
            done();
        });
}

} // namespace CorvelleUI
