// Merging one call session into another: the targets, their order and the merge itself.

#include <algorithm>

#include "ChannelsKit/ChannelsError.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"

namespace CorvelleUI {

void ChannelCallsViewModel::beginMerge(const ChannelsKit::CallSession& session)
{
    mergingSession_ = session;
    mergeTarget_.reset();
    mergeError_.reset();
    Q_EMIT mergeChanged();
}

void ChannelCallsViewModel::selectMergeTarget(const ChannelsKit::CallSession& session)
{
    mergeTarget_ = session;
    mergeError_.reset();
    Q_EMIT mergeChanged();
}

void ChannelCallsViewModel::clearMergeTarget()
{
    mergeTarget_.reset();
    mergeError_.reset();
    Q_EMIT mergeChanged();
}

void ChannelCallsViewModel::cancelMerge()
{
    mergingSession_.reset();
    mergeTarget_.reset();
    mergeError_.reset();
    Q_EMIT mergeChanged();
}

std::vector<ChannelsKit::CallSession> ChannelCallsViewModel::mergeTargets() const
{
    if (!mergingSession_) {
        return {};
    }
    const auto& source = *mergingSession_;
    const auto day = ChannelsKit::ChannelCallRules::sessionDayKey(source.startedAt);
    const bool admin = isAdmin();
    const auto me = myUserID();
    const auto rank = ChannelsKit::ChannelCallRules::visibilityRank(source.visibility);
    std::vector<ChannelsKit::CallSession> sameDay;
    std::vector<ChannelsKit::CallSession> others;
    for (const auto& session : sessions_) {
        if (session.id == source.id || !(admin || (me && *me == session.createdBy))
            || ChannelsKit::ChannelCallRules::visibilityRank(session.visibility) < rank) {
            continue;
        }
        (ChannelsKit::ChannelCallRules::sessionDayKey(session.startedAt) == day ? sameDay : others).push_back(session);
    }
    sameDay.insert(sameDay.end(), others.begin(), others.end());
    return sameDay;
}

void ChannelCallsViewModel::confirmMerge(std::function<void()> done)
{
    if (!canRun() || !mergingSession_ || !mergeTarget_) {
        if (done) {
            done();
        }
        return;
    }
    isMerging_ = true;
    mergeError_.reset();
    Q_EMIT mergeChanged();
    const auto sourceID = mergingSession_->id;
    flow().run(
        shared_from_this(),
        [service = service_, sourceID, targetID = mergeTarget_->id](std::stop_token stop) {
            return ChannelFlow::attempt([&] { service->mergeSessions(sourceID, targetID, stop); });
        },
        [self = this, sourceID, done = std::move(done)](ChannelFlow::Outcome<ChannelFlow::Done> outcome) mutable {
            if (!outcome.ok()) {
                std::string text = "Something went wrong \u2014 please try again.";
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const ChannelsKit::ChannelsError& error) {
                    text = std::string(error.userMessage());
                } catch (...) {
                    // Any other failure keeps the general sentence above.
                }
                self->mergeError_ = text;
                self->isMerging_ = false;
                Q_EMIT self->mergeChanged();
                if (done) {
                    done();
                }
                return;
            }
            self->mergingSession_.reset();
            self->mergeTarget_.reset();
            Q_EMIT self->mergeChanged();
            if (self->openSession_ && self->openSession_->id == sourceID) {
                self->closeDetail();
            }
            self->load([self, done = std::move(done)] {
                self->isMerging_ = false;
                Q_EMIT self->mergeChanged();
                if (done) {
                    done();
                }
            });
        });
}

} // namespace CorvelleUI
