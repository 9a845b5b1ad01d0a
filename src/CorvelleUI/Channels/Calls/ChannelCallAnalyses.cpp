// The analysis of a session: on request, automatically for the open detail, and forced; the
// claim that lets one writer win per set of inputs, the fetch of the row it stored, and who may
// read it.

#include "CorvelleUI/Channels/Calls/ChannelCallAnalyses.h"

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "Support/AsyncFlow.h"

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

ChannelCallAnalyses::ChannelCallAnalyses(ChannelCallsViewModel& calls)
    : calls_(calls)
{
}

ChannelsKit::ChannelCallRules::AnalysisStatus ChannelCallAnalyses::status(const std::string& sessionID) const
{
    const auto found = rows_.find(sessionID);
    const auto row = found == rows_.end() ? std::nullopt : std::optional(found->second);
    return ChannelsKit::ChannelCallRules::analysisStatus(row, busy(sessionID));
}

void ChannelCallAnalyses::setOverride(const std::string& sessionID, const std::optional<std::string>& visibility,
    const std::optional<std::vector<std::string>>& viewers, const std::optional<std::string>& subject)
{
    overrides_[sessionID] = Override { visibility, viewers, subject };
}

void ChannelCallAnalyses::store(const std::vector<ChannelsKit::SessionAnalysis>& rows)
{
    for (const auto& row : rows) {
        rows_[row.sessionID] = row;
    }
    if (!rows.empty()) {
        Q_EMIT changed();
    }
}

void ChannelCallAnalyses::replaceAll(std::map<std::string, ChannelsKit::SessionAnalysis> rows)
{
    rows_ = std::move(rows);
    Q_EMIT changed();
}

void ChannelCallAnalyses::setEnriching(const std::string& sessionID, bool running)
{
    const bool moved = running ? enriching_.insert(sessionID).second : enriching_.erase(sessionID) > 0;
    if (moved) {
        Q_EMIT changed();
    }
}

std::string ChannelCallAnalyses::authorText(const ChannelsKit::SessionAnalysis& analysis) const
{
    const auto display
        = calls_.displayProvider && analysis.enrichBy ? calls_.displayProvider(*analysis.enrichBy) : std::nullopt;
    return ChannelMentions::writtenBy(analysis.enrichBy,
        calls_.myUserIDProvider ? calls_.myUserIDProvider() : std::nullopt, display ? display->email : std::nullopt);
}

void ChannelCallAnalyses::analyze(const std::string& sessionID, std::function<void()> done)
{
    if (!calls_.canRun() || !calls_.enrich_) {
        callsAnalysisFinish(done);
        return;
    }
    if (!calls_.hasLoaded_) {
        calls_.load([calls = calls_.shared_from_this(), sessionID, done = std::move(done)]() mutable {
            if (calls->hasLoaded_) {
                calls->loadedOffScreen_ = true;
                calls->analysis()->analyze(sessionID, std::move(done));
            } else {
                callsAnalysisFinish(done);
            }
        });
        return;
    }
    if (const auto* session = calls_.listedSession(sessionID)) {
        analyzeWithSession(*session, std::move(done));
        return;
    }
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), sessionID](std::stop_token stop) {
            return Support::attempt([&] { return service->getSession(sessionID, stop); });
        },
        [self = this, done = std::move(done)](
            Support::Outcome<std::optional<ChannelsKit::CallSession>> fetched) mutable {
            if (!fetched.ok() || !*fetched.value) {
                callsAnalysisFinish(done);
                return;
            }
            self->analyzeWithSession(**fetched.value, std::move(done));
        });
}

void ChannelCallAnalyses::analyzeWithSession(const ChannelsKit::CallSession& session, std::function<void()> done)
{
    if (!calls_.canAnalyze(session)) {
        callsAnalysisFinish(done);
        return;
    }
    struct Reply {
        Support::Outcome<std::vector<ChannelsKit::SessionAnalysis>> analyses;
        Support::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides;
        ChannelsKit::WovenTranscript weave;
        std::string key;
    };
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), channelID = calls_.channel().id, session, type = calls_.meetingType(session), roster = calls_.roster(),
            needsRow = !rows_.contains(session.id)](std::stop_token stop) {
            Reply reply;
            if (needsRow) {
                reply.analyses = Support::attempt([&] { return service->fetchAnalyses({ session.id }, stop); });
            }
            reply.sides = Support::attempt([&] { return service->listContributions(channelID, session.id, stop); });
            if (reply.sides.ok()) {
                reply.weave = ChannelCallDetail::weaveSides(*reply.sides.value, session, roster);
                reply.key = ChannelsKit::ChannelCallRules::analysisKey(reply.weave.inputsHash, type);
            }
            return reply;
        },
        [self = this, session, done = std::move(done)](Reply reply) mutable {
            if (reply.analyses.ok() && reply.analyses.value) {
                self->store(*reply.analyses.value);
            }
            if (!reply.sides.ok() || reply.weave.lines.empty()
                || callsAnalysisUpToDate(self->rows_, session.id, reply.key)) {
                callsAnalysisFinish(done);
                return;
            }
            self->setEnriching(session.id, true);
            self->calls_.flow().run(
                self->calls_.shared_from_this(),
                [enrich = self->calls_.enrich_, weave = std::move(reply.weave), type = self->calls_.meetingType(session)](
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

void ChannelCallAnalyses::enrichIfNeeded(
    const ChannelsKit::CallSession& session, const ChannelsKit::WovenTranscript& weave, std::function<void()> done)
{
    if (!calls_.canRun() || !calls_.enrich_ || weave.lines.empty()) {
        callsAnalysisFinish(done);
        return;
    }
    const auto type = calls_.meetingType(session);
    const auto key = ChannelsKit::ChannelCallRules::analysisKey(weave.inputsHash, type);
    if (callsAnalysisUpToDate(rows_, session.id, key) || !calls_.canAnalyze(session)) {
        callsAnalysisFinish(done);
        return;
    }
    setEnriching(session.id, true);
    calls_.flow().run(
        calls_.shared_from_this(), [enrich = calls_.enrich_, weave, type](std::stop_token stop) { return enrich(weave, type, stop); },
        [self = this, session, key, inputsHash = weave.inputsHash, revision = calls_.detail_->sidesRevision(), done = std::move(done)](
            std::optional<CallEnrichment> texts) mutable {
            const auto& detail = *self->calls_.detail_;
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

void ChannelCallAnalyses::claim(const ChannelsKit::CallSession& session, const std::string& key,
    const CallEnrichment& texts, std::function<void()> done)
{
    const auto type = calls_.meetingType(session);
    const auto found = overrides_.find(session.id);
    const auto override = found == overrides_.end() ? std::nullopt : std::optional(found->second);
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
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), id = session.id, key, texts, visibility, subject, viewers](std::stop_token stop) {
            return Support::attempt([&] {
                return service->claimAnalysisEnrich(
                    id, key, texts.summary, texts.note, texts.performance, visibility, subject, viewers, stop);
            });
        },
        [self = this, id = session.id, done = std::move(done)](Support::Outcome<bool> won) mutable {
            if (!won.ok()) {
                self->setEnriching(id, false);
                callsAnalysisFinish(done);
                return;
            }
            if (*won.value) {
                self->overrides_.erase(id);
            }
            self->refresh(id, [self, id, done = std::move(done)] {
                self->setEnriching(id, false);
                callsAnalysisFinish(done);
            });
        });
}

void ChannelCallAnalyses::reanalyze(const std::string& sessionID, std::function<void()> done)
{
    if (!calls_.canRun() || !calls_.enrich_) {
        callsAnalysisFinish(done);
        return;
    }
    std::optional<ChannelsKit::CallSession> session;
    if (const auto* listed = calls_.listedSession(sessionID)) {
        session = *listed;
    } else if (calls_.detail_->shows(sessionID)) {
        session = calls_.detail_->session();
    }
    if (!session || !calls_.canAnalyze(*session)) {
        callsAnalysisFinish(done);
        return;
    }
    const auto found = rows_.find(sessionID);
    struct Reply {
        std::optional<CallEnrichment> texts;
        std::string key;
    };
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), enrich = calls_.enrich_, channelID = calls_.channel().id, session = *session,
            type = calls_.meetingType(*session), roster = calls_.roster(),
            current = found == rows_.end() ? std::nullopt : std::optional(found->second)](std::stop_token stop) {
            Reply reply;
            const auto sides
                = Support::attempt([&] { return service->listContributions(channelID, session.id, stop); });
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
            self->calls_.flow().run(
                self->calls_.shared_from_this(),
                [service = self->calls_.service(), sessionID, key = reply.key, texts = *reply.texts](std::stop_token stop) {
                    return Support::attempt([&] {
                        return service->claimAnalysisEnrich(sessionID, key, texts.summary, texts.note,
                            texts.performance, std::nullopt, std::nullopt, std::nullopt, stop);
                    });
                },
                [self, sessionID, done = std::move(done)](Support::Outcome<bool> won) mutable {
                    if (!won.ok()) {
                        callsAnalysisFinish(done);
                        return;
                    }
                    self->refresh(sessionID, std::move(done));
                });
        });
}

void ChannelCallAnalyses::startDefaultReanalysis(const std::string& sessionID)
{
    reanalyzingSessionID_ = sessionID;
    Q_EMIT changed();
    reanalyze(sessionID, [weak = calls_.weak_from_this()] {
        if (const auto calls = weak.lock()) {
            const auto analyses = calls->analysis();
            analyses->reanalyzingSessionID_.reset();
            Q_EMIT analyses->changed();
        }
    });
}

void ChannelCallAnalyses::refresh(const std::string& sessionID, std::function<void()> done)
{
    if (!calls_.canRun()) {
        callsAnalysisFinish(done);
        return;
    }
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), sessionID](std::stop_token stop) {
            return Support::attempt([&] { return service->fetchAnalyses({ sessionID }, stop); });
        },
        [self = this, sessionID, done = std::move(done)](
            Support::Outcome<std::vector<ChannelsKit::SessionAnalysis>> rows) {
            if (rows.ok() && !rows.value->empty()) {
                self->rows_[sessionID] = rows.value->front();
                Q_EMIT self->changed();
            }
            callsAnalysisFinish(done);
        });
}

using ChannelsKit::ChannelCallRules::AnalysisVisibility;

AnalysisVisibility ChannelCallAnalyses::shownVisibility() const
{
    const auto& open = calls_.detail_->session();
    if (!open) {
        return AnalysisVisibility::custom;
    }
    const auto found = rows_.find(open->id);
    if (found == rows_.end()) {
        return AnalysisVisibility::custom;
    }
    return ChannelsKit::ChannelCallRules::analysisVisibilityFromString(found->second.visibility)
        .value_or(AnalysisVisibility::custom);
}

std::optional<std::string> ChannelCallAnalyses::subjectName() const
{
    const auto& open = calls_.detail_->session();
    if (!open) {
        return std::nullopt;
    }
    const auto found = rows_.find(open->id);
    if (found == rows_.end() || !found->second.subjectID) {
        return std::nullopt;
    }
    const auto& subject = *found->second.subjectID;
    if (calls_.rosterProvider) {
        const auto names = calls_.rosterProvider();
        if (const auto name = names.find(subject); name != names.end() && !name->second.empty()) {
            return name->second;
        }
    }
    if (!calls_.displayProvider) {
        return std::nullopt;
    }
    const auto display = calls_.displayProvider(subject);
    if (!display) {
        return std::nullopt;
    }
    return ChannelMentions::memberName(display->email, display->userID);
}

void ChannelCallAnalyses::updateVisibility(const std::string& sessionID, AnalysisVisibility visibility,
    const std::vector<std::string>& viewers, std::function<void(bool accepted)> done)
{
    if (!calls_.canRun()) {
        if (done) {
            done(false);
        }
        return;
    }
    visibilityError_.reset();
    const auto stored = std::string(ChannelsKit::ChannelCallRules::toString(visibility));
    const auto kept = visibility == AnalysisVisibility::custom ? viewers : std::vector<std::string> {};
    // The row as it was, put back when the backend refuses: the refresh may bring nothing.
    std::optional<ChannelsKit::SessionAnalysis> before;
    if (const auto found = rows_.find(sessionID); found != rows_.end()) {
        before = found->second;
        found->second.visibility = stored;
        found->second.viewers = kept;
    }
    Q_EMIT changed();
    Q_EMIT calls_.detail_->changed();
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), sessionID, stored, kept](std::stop_token stop) {
            return Support::attempt([&] { service->updateAnalysisVisibility(sessionID, stored, kept, stop); });
        },
        [self = this, sessionID, before, done = std::move(done)](Support::Outcome<Support::Done> outcome) mutable {
            const bool accepted = outcome.ok();
            if (!accepted) {
                self->visibilityError_ = "Couldn't update who can see this.";
                if (before) {
                    self->rows_[sessionID] = *before;
                }
                Q_EMIT self->changed();
                Q_EMIT self->calls_.detail_->changed();
            }
            self->refresh(sessionID, [self, accepted, done = std::move(done)] {
                Q_EMIT self->calls_.detail_->changed();
                if (done) {
                    done(accepted);
                }
            });
        });
}

} // namespace CorvelleUI
