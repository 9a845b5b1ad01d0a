// The analysis of a session: on request, automatically for the open detail, and forced; the
// claim that lets one writer win per set of inputs, and the fetch of the row it stored.

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"

namespace CorvelleUI {

namespace {

void callsAnalysisFinish(const std::function<void()>& done)
{
    if (done) {
        done();
    }
}

bool callsAnalysisUpToDate(
    const std::map<std::string, ChannelsKit::SessionAnalysis>& analyses, const std::string& id, const std::string& key)
{
    const auto found = analyses.find(id);
    return found != analyses.end() && found->second.enrichHash == key && found->second.summary.has_value();
}

} // namespace

void ChannelCallsViewModel::analyzeSession(const std::string& sessionID, std::function<void()> done)
{
    if (!canRun() || !enrich_) {
        callsAnalysisFinish(done);
        return;
    }
    if (!hasLoaded_) {
        load([self = shared_from_this(), sessionID, done = std::move(done)]() mutable {
            if (self->hasLoaded_) {
                self->loadedOffScreen_ = true;
                self->analyzeSession(sessionID, std::move(done));
            } else {
                callsAnalysisFinish(done);
            }
        });
        return;
    }
    if (const auto* session = listedSession(sessionID)) {
        analyzeWithSession(*session, std::move(done));
        return;
    }
    flow().run(
        shared_from_this(),
        [service = service_, sessionID](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->getSession(sessionID, stop); });
        },
        [self = this, done = std::move(done)](
            ChannelFlow::Outcome<std::optional<ChannelsKit::CallSession>> fetched) mutable {
            if (!fetched.ok() || !*fetched.value) {
                callsAnalysisFinish(done);
                return;
            }
            self->analyzeWithSession(**fetched.value, std::move(done));
        });
}

void ChannelCallsViewModel::analyzeWithSession(const ChannelsKit::CallSession& session, std::function<void()> done)
{
    if (!canAnalyze(session)) {
        callsAnalysisFinish(done);
        return;
    }
    struct Reply {
        ChannelFlow::Outcome<std::vector<ChannelsKit::SessionAnalysis>> analyses;
        ChannelFlow::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides;
        ChannelsKit::WovenTranscript weave;
        std::string key;
    };
    flow().run(
        shared_from_this(),
        [service = service_, channelID = channel_.id, session, type = meetingType(session), roster = roster(),
            needsRow = !analyses_.contains(session.id)](std::stop_token stop) {
            Reply reply;
            if (needsRow) {
                reply.analyses = ChannelFlow::attempt([&] { return service->fetchAnalyses({ session.id }, stop); });
            }
            reply.sides = ChannelFlow::attempt([&] { return service->listContributions(channelID, session.id, stop); });
            if (reply.sides.ok()) {
                reply.weave = ChannelCallDetail::weaveSides(*reply.sides.value, session, roster);
                reply.key = ChannelsKit::ChannelCallRules::analysisKey(reply.weave.inputsHash, type);
            }
            return reply;
        },
        [self = this, session, done = std::move(done)](Reply reply) mutable {
            if (reply.analyses.ok() && reply.analyses.value) {
                self->storeAnalyses(*reply.analyses.value);
            }
            if (!reply.sides.ok() || reply.weave.lines.empty()
                || callsAnalysisUpToDate(self->analyses_, session.id, reply.key)) {
                callsAnalysisFinish(done);
                return;
            }
            self->setEnriching(session.id, true);
            self->flow().run(
                self->shared_from_this(),
                [enrich = self->enrich_, weave = std::move(reply.weave), type = self->meetingType(session)](
                    std::stop_token stop) { return enrich(weave, type, stop); },
                [self, session, key = reply.key, done = std::move(done)](std::optional<CallEnrichment> texts) mutable {
                    if (!texts) {
                        self->setEnriching(session.id, false);
                        callsAnalysisFinish(done);
                        return;
                    }
                    self->claim(session, key, *texts, std::move(done));
                });
        });
}

void ChannelCallsViewModel::enrichIfNeeded(
    const ChannelsKit::CallSession& session, const ChannelsKit::WovenTranscript& weave, std::function<void()> done)
{
    if (!canRun() || !enrich_ || weave.lines.empty()) {
        callsAnalysisFinish(done);
        return;
    }
    const auto type = meetingType(session);
    const auto key = ChannelsKit::ChannelCallRules::analysisKey(weave.inputsHash, type);
    if (callsAnalysisUpToDate(analyses_, session.id, key) || !canAnalyze(session)) {
        callsAnalysisFinish(done);
        return;
    }
    setEnriching(session.id, true);
    flow().run(
        shared_from_this(), [enrich = enrich_, weave, type](std::stop_token stop) { return enrich(weave, type, stop); },
        [self = this, session, key, inputsHash = weave.inputsHash, revision = detail_->sidesRevision(), done = std::move(done)](
            std::optional<CallEnrichment> texts) mutable {
            const auto& detail = *self->detail_;
            const bool current = detail.shows(session.id) && detail.weave() && detail.weave()->inputsHash == inputsHash
                && detail.sidesRevision() == revision;
            if (!texts || !current) {
                self->setEnriching(session.id, false);
                callsAnalysisFinish(done);
                return;
            }
            self->claim(session, key, *texts, std::move(done));
        });
}

void ChannelCallsViewModel::claim(const ChannelsKit::CallSession& session, const std::string& key,
    const CallEnrichment& texts, std::function<void()> done)
{
    const auto type = meetingType(session);
    const auto found = analysisOverrides_.find(session.id);
    const auto override = found == analysisOverrides_.end() ? std::nullopt : std::optional(found->second);
    std::optional<std::string> visibility;
    if (override && override->visibility) {
        visibility = override->visibility;
    } else if (type) {
        visibility = type->analysisVisibility;
    }
    std::optional<std::vector<std::string>> viewers;
    std::optional<std::string> subject;
    if (override) {
        viewers = override->viewers;
        subject = override->subject;
    } else if (type) {
        viewers = type->analysisViewers;
    }
    flow().run(
        shared_from_this(),
        [service = service_, id = session.id, key, texts, visibility, subject, viewers](std::stop_token stop) {
            return ChannelFlow::attempt([&] {
                return service->claimAnalysisEnrich(
                    id, key, texts.summary, texts.note, texts.performance, visibility, subject, viewers, stop);
            });
        },
        [self = this, id = session.id, done = std::move(done)](ChannelFlow::Outcome<bool> won) mutable {
            if (!won.ok()) {
                self->setEnriching(id, false);
                callsAnalysisFinish(done);
                return;
            }
            if (*won.value) {
                self->analysisOverrides_.erase(id);
            }
            self->refreshAnalysis(id, [self, id, done = std::move(done)] {
                self->setEnriching(id, false);
                callsAnalysisFinish(done);
            });
        });
}

void ChannelCallsViewModel::reanalyze(const std::string& sessionID, std::function<void()> done)
{
    if (!canRun() || !enrich_) {
        callsAnalysisFinish(done);
        return;
    }
    std::optional<ChannelsKit::CallSession> session;
    if (const auto* listed = listedSession(sessionID)) {
        session = *listed;
    } else if (detail_->shows(sessionID)) {
        session = detail_->session();
    }
    if (!session || !canAnalyze(*session)) {
        callsAnalysisFinish(done);
        return;
    }
    const auto found = analyses_.find(sessionID);
    struct Reply {
        std::optional<CallEnrichment> texts;
        std::string key;
    };
    flow().run(
        shared_from_this(),
        [service = service_, enrich = enrich_, channelID = channel_.id, session = *session,
            type = meetingType(*session), roster = roster(),
            current = found == analyses_.end() ? std::nullopt : std::optional(found->second)](std::stop_token stop) {
            Reply reply;
            const auto sides
                = ChannelFlow::attempt([&] { return service->listContributions(channelID, session.id, stop); });
            if (!sides.ok()) {
                return reply;
            }
            const auto weave = ChannelCallDetail::weaveSides(*sides.value, session, roster);
            if (weave.lines.empty()) {
                return reply;
            }
            reply.key = ChannelsKit::ChannelCallRules::reanalysisKey(weave.inputsHash, type, current);
            reply.texts = enrich(weave, type, stop);
            return reply;
        },
        [self = this, sessionID, done = std::move(done)](Reply reply) mutable {
            if (!reply.texts) {
                callsAnalysisFinish(done);
                return;
            }
            self->flow().run(
                self->shared_from_this(),
                [service = self->service_, sessionID, key = reply.key, texts = *reply.texts](std::stop_token stop) {
                    return ChannelFlow::attempt([&] {
                        return service->claimAnalysisEnrich(sessionID, key, texts.summary, texts.note,
                            texts.performance, std::nullopt, std::nullopt, std::nullopt, stop);
                    });
                },
                [self, sessionID, done = std::move(done)](ChannelFlow::Outcome<bool> won) mutable {
                    if (!won.ok()) {
                        callsAnalysisFinish(done);
                        return;
                    }
                    self->refreshAnalysis(sessionID, std::move(done));
                });
        });
}

void ChannelCallsViewModel::startDefaultReanalysis(const std::string& sessionID)
{
    reanalyzingSessionID_ = sessionID;
    Q_EMIT analysesChanged();
    reanalyze(sessionID, [weak = weak_from_this(), sessionID] {
        if (const auto self = weak.lock()) {
            self->reanalyzingSessionID_.reset();
            Q_EMIT self->analysesChanged();
        }
    });
}

void ChannelCallsViewModel::refreshAnalysis(const std::string& sessionID, std::function<void()> done)
{
    if (!canRun()) {
        callsAnalysisFinish(done);
        return;
    }
    flow().run(
        shared_from_this(),
        [service = service_, sessionID](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->fetchAnalyses({ sessionID }, stop); });
        },
        [self = this, sessionID, done = std::move(done)](
            ChannelFlow::Outcome<std::vector<ChannelsKit::SessionAnalysis>> rows) {
            if (rows.ok() && !rows.value->empty()) {
                self->analyses_[sessionID] = rows.value->front();
                Q_EMIT self->analysesChanged();
            }
            callsAnalysisFinish(done);
        });
}

} // namespace CorvelleUI
