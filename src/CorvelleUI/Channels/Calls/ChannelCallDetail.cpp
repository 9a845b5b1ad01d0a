// The detail of one session: its sides, woven off the UI thread, the sides shared while it is
// open, and what its sheet shows.

#include "CorvelleUI/Channels/Calls/ChannelCallDetail.h"

#include <algorithm>
#include <set>
#include <utility>

#include "CorvelleUI/Channels/Calls/ChannelCallViewersSelection.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

namespace {

QString detailText(const std::string& text)
{
    return QString::fromStdString(text);
}

QString detailVisibilityLabel(ChannelsKit::ChannelCallRules::AnalysisVisibility visibility)
{
    using Visibility = ChannelsKit::ChannelCallRules::AnalysisVisibility;
    switch (visibility) {
    case Visibility::inherit:
        return QStringLiteral("Everyone who can see the call");
    case Visibility::participants:
        return QStringLiteral("Participants only");
    case Visibility::ownerAdmins:
        return QStringLiteral("Person + admins");
    case Visibility::custom:
        break;
    }
    return QStringLiteral("Custom people\u2026");
}

void detailFinish(std::function<void()>& done)
{
    if (done) {
        done();
    }
}

} // namespace

ChannelCallDetail::ChannelCallDetail(ChannelCallsViewModel& calls)
    : calls_(calls)
    , lines_(new HubListModel({ "speakerLabel", "text", "isMine", "echoSuspect" }, this))
    , sides_(new HubListModel({ "userID", "name", "initials", "isMe", "pending" }, this))
{
}

ChannelsKit::WovenTranscript ChannelCallDetail::weaveSides(const std::vector<ChannelsKit::ChannelRecording>& sides,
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

void ChannelCallDetail::setPhase(ChannelsLoadPhase phase)
{
    phase_ = phase;
    Q_EMIT changed();
}

void ChannelCallDetail::open(const ChannelsKit::CallSession& session, std::function<void()> done)
{
    session_ = session;
    ++sidesRevision_;
    banner_.reset();
    contributions_.clear();
    weave_.reset();
    weaves_.next();
    if (calls_.onOpenSessionChanged) {
        calls_.onOpenSessionChanged(session.id);
    }
    if (!calls_.canRun()) {
        setPhase(ChannelsLoadPhase::loaded);
        detailFinish(done);
        return;
    }
    setPhase(ChannelsLoadPhase::loading);
    struct Reply {
        Support::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides;
        ChannelsKit::WovenTranscript weave;
        Support::Outcome<std::vector<ChannelsKit::SessionAnalysis>> analyses;
    };
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), channelID = calls_.channel().id, session, roster = calls_.roster()](
            std::stop_token stop) {
            Reply reply;
            reply.sides = Support::attempt([&] { return service->listContributions(channelID, session.id, stop); });
            if (!reply.sides.ok()) {
                return reply;
            }
            reply.weave = weaveSides(*reply.sides.value, session, roster);
            reply.analyses = Support::attempt([&] { return service->fetchAnalyses({ session.id }, stop); });
            return reply;
        },
        [self = this, session, done = std::move(done)](Reply reply) mutable {
            if (!self->shows(session.id)) {
                if (reply.analyses.ok()) {
                    self->calls_.analysis_->store(*reply.analyses.value);
                }
                detailFinish(done);
                return;
            }
            if (!reply.sides.ok()) {
                self->setPhase(ChannelsLoadPhase::failed);
                detailFinish(done);
                return;
            }
            // A side the feed brought while the rows were on their way stays folded in.
            auto held = std::exchange(self->contributions_, std::move(*reply.sides.value));
            const bool folded = self->foldInSides(held);
            if (reply.analyses.ok()) {
                self->calls_.analysis_->store(*reply.analyses.value);
            }
            if (folded) {
                self->setPhase(ChannelsLoadPhase::loaded);
                self->reweave(std::move(done));
                return;
            }
            self->weave_ = reply.weave;
            self->setPhase(ChannelsLoadPhase::loaded);
            self->calls_.analysis_->enrichIfNeeded(session, reply.weave, std::move(done));
        });
}

void ChannelCallDetail::noteSharer(const std::string& userID)
{
    if (!session_) {
        return;
    }
    auto& sharers = calls_.contributorsBySession_[session_->id];
    if (std::find(sharers.begin(), sharers.end(), userID) == sharers.end()) {
        sharers.push_back(userID);
        Q_EMIT calls_.listChanged();
    }
}

bool ChannelCallDetail::foldInSides(const std::vector<ChannelsKit::ChannelRecording>& sides)
{
    bool folded = false;
    for (const auto& side : sides) {
        const bool known = std::any_of(
            contributions_.begin(), contributions_.end(), [&](const auto& held) { return held.id == side.id; });
        if (known) {
            continue;
        }
        std::erase_if(contributions_, [&](const auto& held) { return held.sharedBy == side.sharedBy; });
        contributions_.push_back(side);
        ++sidesRevision_;
        noteSharer(side.sharedBy);
        folded = true;
    }
    return folded;
}

void ChannelCallDetail::reweave(std::function<void()> done)
{
    Q_EMIT changed();
    const auto generation = weaves_.next();
    const auto session = *session_;
    calls_.flow().run(
        calls_.shared_from_this(),
        [sides = contributions_, session, roster = calls_.roster()](
            std::stop_token) { return weaveSides(sides, session, roster); },
        [self = this, session, generation, done = std::move(done)](ChannelsKit::WovenTranscript weave) mutable {
            if (!self->weaves_.isCurrent(generation) || !self->shows(session.id)) {
                detailFinish(done);
                return;
            }
            self->weave_ = weave;
            Q_EMIT self->changed();
            self->calls_.analysis_->enrichIfNeeded(*self->session_, weave, std::move(done));
        });
}

void ChannelCallDetail::relistSides(std::function<void()> done)
{
    if (!session_ || !calls_.canRun()) {
        detailFinish(done);
        return;
    }
    const auto session = *session_;
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), channelID = calls_.channel().id, session](std::stop_token stop) {
            return Support::attempt([&] { return service->listContributions(channelID, session.id, stop); });
        },
        [self = this, session, done = std::move(done)](
            Support::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides) mutable {
            if (!self->shows(session.id) || !sides.ok() || self->phase_ != ChannelsLoadPhase::loaded
                || !self->foldInSides(*sides.value)) {
                detailFinish(done);
                return;
            }
            self->reweave(std::move(done));
        });
}

void ChannelCallDetail::close()
{
    session_.reset();
    ++sidesRevision_;
    weave_.reset();
    contributions_.clear();
    banner_.reset();
    calls_.analysis_->clearVisibilityError();
    weaves_.next();
    setPhase(ChannelsLoadPhase::idle);
    if (calls_.onOpenSessionChanged) {
        calls_.onOpenSessionChanged(std::nullopt);
    }
}

void ChannelCallDetail::noteNewSide(const ChannelsKit::ChannelRecording& recording)
{
    if (!session_ || !recording.sessionID || *recording.sessionID != session_->id) {
        return;
    }
    // The user's own side joins the weave and the analysis like any other; it only raises no
    // banner.
    const auto me = calls_.myUserID();
    const bool own = me && *me == recording.sharedBy;
    std::erase_if(contributions_, [&](const auto& side) { return side.sharedBy == recording.sharedBy; });
    contributions_.push_back(recording);
    ++sidesRevision_;
    if (!own) {
        const auto names = calls_.roster();
        std::string name = "someone";
        if (const auto found = names.find(recording.sharedBy); found != names.end()) {
            name = found->second;
        } else if (const auto display
                   = calls_.displayProvider ? calls_.displayProvider(recording.sharedBy) : std::nullopt) {
            name = ChannelMentions::memberInitials(display->email, display->userID);
        }
        banner_ = "New side from " + name;
    }
    noteSharer(recording.sharedBy);
    if (phase_ == ChannelsLoadPhase::loading) {
        // The rows on their way keep this side and weave once with all of them.
        Q_EMIT changed();
        return;
    }
    if (!calls_.runtime().executor || !calls_.runtime().mainQueue) {
        weave_ = weaveSides(contributions_, *session_, calls_.roster());
        Q_EMIT changed();
        return;
    }
    reweave({});
}

QObject* ChannelCallDetail::linesModel() const
{
    return lines_;
}

QObject* ChannelCallDetail::sidesModel() const
{
    return sides_;
}

void ChannelCallDetail::refreshRows()
{
    const auto me = calls_.myUserID();
    QList<HubListRow> lines;
    if (weave_) {
        int position = 0;
        for (const auto& line : weave_->lines) {
            lines.append({ QString::number(position++),
                { detailText(line.speakerLabel), detailText(line.text), me && line.speakerID == me,
                    line.echoSuspect } });
        }
    }
    lines_->setRows(std::move(lines));

    QList<HubListRow> sides;
    std::vector<std::string> sharers;
    for (const auto& side : contributions_) {
        if (std::find(sharers.begin(), sharers.end(), side.sharedBy) == sharers.end()) {
            sharers.push_back(side.sharedBy);
        }
    }
    const auto sideRow = [&](const std::string& userID, bool pending) {
        const auto display = calls_.displayOf(userID);
        return HubListRow { detailText(userID),
            { detailText(userID), detailText(ChannelMentions::memberName(display.email, display.userID)),
                detailText(ChannelMentions::memberInitials(display.email, display.userID)), me && *me == userID,
                pending } };
    };
    for (const auto& userID : sharers) {
        sides.append(sideRow(userID, false));
    }
    if (session_) {
        for (const auto& userID : session_->participants) {
            if (std::find(sharers.begin(), sharers.end(), userID) == sharers.end()) {
                sides.append(sideRow(userID, true));
            }
        }
    }
    sides_->setRows(std::move(sides));
}

std::optional<std::string> ChannelCallDetail::inPersonBanner() const
{
    if (!weave_ || weave_->mode.kind != ChannelsKit::WeaveMode::Kind::inPerson) {
        return std::nullopt;
    }
    const auto& recorder = weave_->mode.recordedBy;
    const auto names = calls_.roster();
    if (const auto found = names.find(recorder); found != names.end()) {
        return ChannelsKit::ChannelCallRules::inPersonCaption(found->second);
    }
    if (const auto display = calls_.displayProvider ? calls_.displayProvider(recorder) : std::nullopt) {
        return ChannelsKit::ChannelCallRules::inPersonCaption(
            ChannelMentions::memberInitials(display->email, display->userID));
    }
    return ChannelsKit::ChannelCallRules::inPersonCaption(recorder.substr(0, 8));
}

void ChannelCallDetail::openListed(const QString& sessionID)
{
    if (const auto* session = calls_.listedSession(sessionID.toStdString())) {
        open(*session);
    }
}

void ChannelCallDetail::reanalyze()
{
    if (session_ && calls_.onReanalyzeSession) {
        calls_.onReanalyzeSession(session_->id);
    }
}

void ChannelCallDetail::chooseVisibility(const QString& visibility)
{
    const auto chosen = ChannelsKit::ChannelCallRules::analysisVisibilityFromString(visibility.toStdString());
    if (!session_ || !chosen || *chosen == ChannelsKit::ChannelCallRules::AnalysisVisibility::custom) {
        return;
    }
    calls_.analysis_->updateVisibility(session_->id, *chosen, {});
}

QObject* ChannelCallDetail::makeViewersSelection()
{
    std::set<std::string> viewers;
    if (session_) {
        const auto& rows = calls_.analysis_->rows();
        if (const auto found = rows.find(session_->id); found != rows.end()) {
            viewers.insert(found->second.viewers.begin(), found->second.viewers.end());
        }
    }
    return new ChannelCallViewersSelection(
        calls_.weak_from_this(), session_ ? session_->id : std::string(), std::move(viewers));
}

QVariantMap ChannelCallDetail::values() const
{
    QVariantMap values;
    if (!session_) {
        return values;
    }
    const auto& session = *session_;
    const auto calendar = Support::Calendar::current();
    const auto type = calls_.meetingType(session);
    values["sessionID"] = detailText(session.id);
    values["title"] = detailText(session.title);
    values["hasType"] = type.has_value();
    values["typeName"] = type ? detailText(type->name) : QString();
    values["typeEmoji"] = type ? detailText(type->emoji.value_or("")) : QString();
    values["typeColor"] = type ? detailText(type->color) : QString();
    values["startLabel"] = detailText(ChannelsKit::ChannelCallRules::sessionStartLabel(session.startedAt, calendar));
    values["isPrivate"] = ChannelCallsViewModel::isPrivate(session);
    values["inPersonBanner"] = detailText(inPersonBanner().value_or(""));
    values["hasInPersonBanner"] = inPersonBanner().has_value();
    values["newSideBanner"] = detailText(banner_.value_or(""));
    values["hasNewSideBanner"] = banner_.has_value();
    values["approximate"] = weave_
        && std::any_of(weave_->lines.begin(), weave_->lines.end(), [](const auto& line) { return line.approx; });
    const auto& analyses = calls_.analysis_->rows();
    const auto found = analyses.find(session.id);
    const auto* analysis = found == analyses.end() ? nullptr : &found->second;
    values["summary"] = analysis ? detailText(analysis->summary.value_or("")) : QString();
    values["note"] = analysis ? detailText(analysis->note.value_or("")) : QString();
    values["performance"] = analysis ? detailText(analysis->performance.value_or("")) : QString();
    values["analysisAuthor"] = analysis ? detailText(calls_.analysis_->authorText(*analysis)) : QString();
    values["isAdmin"] = calls_.isAdmin();
    values["canReanalyze"] = calls_.canReanalyze(session);
    values["reanalyzing"] = calls_.analysis_->reanalyzingSessionID() == session.id;
    const auto visibility = calls_.analysis_->shownVisibility();
    values["visibility"] = detailText(std::string(ChannelsKit::ChannelCallRules::toString(visibility)));
    values["visibilityLabel"] = detailVisibilityLabel(visibility);
    values["visibilityCaption"]
        = detailText(ChannelsKit::ChannelCallRules::visibilityCaption(visibility, calls_.analysis_->subjectName()));
    values["visibilityError"] = detailText(calls_.analysis_->visibilityError().value_or(""));
    return values;
}

} // namespace CorvelleUI
