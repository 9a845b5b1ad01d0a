// The detail of one session: its sides, woven off the UI thread, and the sides shared while it
// is open.

#include <algorithm>

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"

namespace CorvelleUI {

ChannelsKit::WovenTranscript ChannelCallsViewModel::weaveSides(const std::vector<ChannelsKit::ChannelRecording>& sides,
    const ChannelsKit::CallSession& session, const std::map<std::string, std::string>& roster)
{
    std::vector<ChannelsKit::WeaveContribution> contributions;
    contributions.reserve(sides.size());
    for (const auto& side : sides) {
        const auto name = roster.find(side.sharedBy);
        contributions.push_back(
            ChannelsKit::ChannelCallRules::weaveContribution(side, name == roster.end() ? std::string() : name->second));
    }
    return ChannelsKit::CallWeave::weave(contributions, session.participants, roster);
}

void ChannelCallsViewModel::setDetailPhase(ChannelsLoadPhase phase)
{
    detailPhase_ = phase;
    Q_EMIT detailChanged();
}

void ChannelCallsViewModel::openDetail(const ChannelsKit::CallSession& session, std::function<void()> done)
{
    openSession_ = session;
    ++sidesRevision_;
    detailBanner_.reset();
    detailContributions_.clear();
    detailWeave_.reset();
    weaves_.next();
    if (onOpenSessionChanged) {
        onOpenSessionChanged(session.id);
    }
    if (!canRun()) {
        setDetailPhase(ChannelsLoadPhase::loaded);
        if (done) {
            done();
        }
        return;
    }
    setDetailPhase(ChannelsLoadPhase::loading);
    struct Reply {
        ChannelFlow::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides;
        ChannelsKit::WovenTranscript weave;
        ChannelFlow::Outcome<std::vector<ChannelsKit::SessionAnalysis>> analyses;
    };
    flow().run(
        shared_from_this(),
        [service = service_, channelID = channel_.id, session, roster = roster()](std::stop_token stop) {
            Reply reply;
            reply.sides = ChannelFlow::attempt([&] { return service->listContributions(channelID, session.id, stop); });
            if (!reply.sides.ok()) {
                return reply;
            }
            reply.weave = weaveSides(*reply.sides.value, session, roster);
            reply.analyses = ChannelFlow::attempt([&] { return service->fetchAnalyses({ session.id }, stop); });
            return reply;
        },
        [self = this, session, done = std::move(done)](Reply reply) mutable {
            const auto stillOpen = [&] { return self->openSession_ && self->openSession_->id == session.id; };
            if (!stillOpen()) {
                if (reply.analyses.ok()) {
                    self->storeAnalyses(*reply.analyses.value);
                }
                if (done) {
                    done();
                }
                return;
            }
            if (!reply.sides.ok()) {
                self->setDetailPhase(ChannelsLoadPhase::failed);
                if (done) {
                    done();
                }
                return;
            }
            // A side the feed brought while the rows were on their way stays folded in.
            auto held = std::exchange(self->detailContributions_, std::move(*reply.sides.value));
            const bool folded = self->foldInSides(held);
            if (reply.analyses.ok()) {
                self->storeAnalyses(*reply.analyses.value);
            }
            if (folded) {
                self->setDetailPhase(ChannelsLoadPhase::loaded);
                self->reweaveOpenSession(std::move(done));
                return;
            }
            self->detailWeave_ = reply.weave;
            self->setDetailPhase(ChannelsLoadPhase::loaded);
            self->enrichIfNeeded(session, reply.weave, std::move(done));
        });
}

bool ChannelCallsViewModel::foldInSides(const std::vector<ChannelsKit::ChannelRecording>& sides)
{
    bool folded = false;
    for (const auto& side : sides) {
        const bool known = std::any_of(detailContributions_.begin(), detailContributions_.end(),
            [&](const auto& held) { return held.id == side.id; });
        if (known) {
            continue;
        }
        std::erase_if(detailContributions_, [&](const auto& held) { return held.sharedBy == side.sharedBy; });
        detailContributions_.push_back(side);
        ++sidesRevision_;
        if (openSession_) {
            auto& sharers = contributorsBySession_[openSession_->id];
            if (std::find(sharers.begin(), sharers.end(), side.sharedBy) == sharers.end()) {
                sharers.push_back(side.sharedBy);
                Q_EMIT listChanged();
            }
        }
        folded = true;
    }
    return folded;
}

void ChannelCallsViewModel::reweaveOpenSession(std::function<void()> done)
{
    Q_EMIT detailChanged();
    const auto generation = weaves_.next();
    const auto session = *openSession_;
    flow().run(
        shared_from_this(),
        [sides = detailContributions_, session, roster = roster()](
            std::stop_token) { return weaveSides(sides, session, roster); },
        [self = this, session, generation, done = std::move(done)](ChannelsKit::WovenTranscript weave) mutable {
            if (!self->weaves_.isCurrent(generation) || !self->openSession_ || self->openSession_->id != session.id) {
                if (done) {
                    done();
                }
                return;
            }
            self->detailWeave_ = weave;
            Q_EMIT self->detailChanged();
            self->enrichIfNeeded(*self->openSession_, weave, std::move(done));
        });
}

void ChannelCallsViewModel::relistOpenSides(std::function<void()> done)
{
    if (!openSession_ || !canRun()) {
        if (done) {
            done();
        }
        return;
    }
    const auto session = *openSession_;
    flow().run(
        shared_from_this(),
        [service = service_, channelID = channel_.id, session](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->listContributions(channelID, session.id, stop); });
        },
        [self = this, session, done = std::move(done)](
            ChannelFlow::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides) mutable {
            const bool open = self->openSession_ && self->openSession_->id == session.id;
            if (!open || !sides.ok() || self->detailPhase_ != ChannelsLoadPhase::loaded
                || !self->foldInSides(*sides.value)) {
                if (done) {
                    done();
                }
                return;
            }
            self->reweaveOpenSession(std::move(done));
        });
}

void ChannelCallsViewModel::closeDetail()
{
    openSession_.reset();
    ++sidesRevision_;
    detailWeave_.reset();
    detailContributions_.clear();
    detailBanner_.reset();
    analysisVisibilityError_.reset();
    weaves_.next();
    setDetailPhase(ChannelsLoadPhase::idle);
    if (onOpenSessionChanged) {
        onOpenSessionChanged(std::nullopt);
    }
}

void ChannelCallsViewModel::noteNewSide(const ChannelsKit::ChannelRecording& recording)
{
    if (!openSession_ || !recording.sessionID || *recording.sessionID != openSession_->id) {
        return;
    }
    // The user's own side joins the weave and the analysis like any other; it only raises no
    // banner.
    const auto me = myUserID();
    const bool own = me && *me == recording.sharedBy;
    std::erase_if(detailContributions_, [&](const auto& side) { return side.sharedBy == recording.sharedBy; });
    detailContributions_.push_back(recording);
    ++sidesRevision_;
    if (!own) {
        const auto names = roster();
        std::string name = "someone";
        if (const auto found = names.find(recording.sharedBy); found != names.end()) {
            name = found->second;
        } else if (const auto display = displayProvider ? displayProvider(recording.sharedBy) : std::nullopt) {
            name = ChannelMentions::memberInitials(display->email, display->userID);
        }
        detailBanner_ = "New side from " + name;
    }
    auto& sharers = contributorsBySession_[openSession_->id];
    if (std::find(sharers.begin(), sharers.end(), recording.sharedBy) == sharers.end()) {
        sharers.push_back(recording.sharedBy);
        Q_EMIT listChanged();
    }
    if (detailPhase_ == ChannelsLoadPhase::loading) {
        // The rows on their way keep this side and weave once with all of them.
        Q_EMIT detailChanged();
        return;
    }
    if (!runtime.executor || !runtime.mainQueue) {
        detailWeave_ = weaveSides(detailContributions_, *openSession_, roster());
        Q_EMIT detailChanged();
        return;
    }
    reweaveOpenSession({});
}

} // namespace CorvelleUI
