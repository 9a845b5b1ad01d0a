// What the tab's views show, as list rows by id and small maps of values, refreshed whenever the
// model changes; and the users' actions, by session id.

#include <QVariantList>

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/Calls/ChannelCallViewersSelection.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "Support/Clock.h"
#include "Support/Date.h"

namespace CorvelleUI {

namespace {

QString callsText(const std::string& text)
{
    return QString::fromStdString(text);
}

QString callsSideCount(int count)
{
    return QString::number(count) + (count == 1 ? " side" : " sides");
}

QString callsStatusKind(ChannelCallsViewModel::AnalysisStatus::Kind kind)
{
    using Kind = ChannelCallsViewModel::AnalysisStatus::Kind;
    switch (kind) {
    case Kind::analyzed:
        return QStringLiteral("analyzed");
    case Kind::analyzing:
        return QStringLiteral("analyzing");
    case Kind::none:
        break;
    }
    return QStringLiteral("none");
}

QString callsVisibilityLabel(ChannelsKit::ChannelCallRules::AnalysisVisibility visibility)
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

} // namespace

void ChannelCallsViewModel::setUpPresentation()
{
    cards_ = new HubListModel(
        { "sessionID", "title", "hasType", "typeName", "typeEmoji", "typeColor", "status", "statusText", "startLabel",
            "isPrivate", "canManage", "action", "busy", "actionTitle", "sideCount", "avatars", "summary" },
        this);
    lines_ = new HubListModel({ "speakerLabel", "text", "isMine", "echoSuspect" }, this);
    sides_ = new HubListModel({ "userID", "name", "initials", "isMe", "pending" }, this);
    const auto refresh = [this] {
        refreshLists();
        Q_EMIT presentationChanged();
    };
    for (const auto signal : { &ChannelCallsViewModel::listChanged, &ChannelCallsViewModel::analysesChanged,
             &ChannelCallsViewModel::detailChanged, &ChannelCallsViewModel::phaseChanged }) {
        connect(this, signal, this, refresh);
    }
    connect(merge_.get(), &ChannelCallMerge::changed, this, refresh);
    connect(filter_.get(), &ChannelCallsFilter::changed, this, refresh);
}

QObject* ChannelCallsViewModel::cardsModel() const
{
    return cards_;
}
QObject* ChannelCallsViewModel::linesModel() const
{
    return lines_;
}
QObject* ChannelCallsViewModel::sidesModel() const
{
    return sides_;
}

ChannelMemberDisplay ChannelCallsViewModel::displayOf(const std::string& userID) const
{
    auto display = displayProvider ? displayProvider(userID) : std::nullopt;
    return display ? *display : ChannelMemberDisplay { userID, std::nullopt, "member" };
}

std::string ChannelCallsViewModel::displayName(const ChannelMemberDisplay& display) const
{
    return ChannelMentions::memberName(display.email, display.userID);
}

HubListRow ChannelCallsViewModel::cardRow(
    const ChannelsKit::CallSession& session, const Support::Calendar& calendar, Support::Date now) const
{
    const auto type = meetingType(session);
    const auto status = analysisStatus(session.id);
    const auto statusText = ChannelsKit::ChannelCallRules::analysisStatusLabel(status, calendar, now);
    const auto action = listAction(session);
    const bool busy = reanalyzingSessionID_ == session.id || enriching_.contains(session.id);
    const bool privateCall = isPrivate(session);
    const int count = contributorCount(session.id);
    const auto me = myUserID();
    QVariantList avatars;
    for (const auto& display : contributors(session.id)) {
        if (avatars.size() == 4) {
            break;
        }
        avatars.append(
            QVariantMap { { "initials", callsText(ChannelMentions::memberInitials(display.email, display.userID)) },
                { "highlighted", me && *me == display.userID } });
    }
    QString actionName;
    QString actionTitle;
    if (action) {
        actionName = *action == CallListAction::analyze ? QStringLiteral("analyze") : QStringLiteral("reanalyze");
        actionTitle = busy                       ? QStringLiteral("Analyzing\u2026")
            : *action == CallListAction::analyze ? QStringLiteral("Analyze now")
                                                 : QStringLiteral("Reanalyze");
    }
    QString summary = "Call " + callsText(session.title) + ", " + callsSideCount(count);
    if (privateCall) {
        summary += ", Private";
    }
    summary += ", " + callsText(statusText);
    return { callsText(session.id),
        { callsText(session.id), callsText(session.title), type.has_value(), type ? callsText(type->name) : QString(),
            type ? callsText(type->emoji.value_or("")) : QString(), type ? callsText(type->color) : QString(),
            callsStatusKind(status.kind), callsText(statusText),
            callsText(ChannelsKit::ChannelCallRules::sessionStartLabel(session.startedAt, calendar)), privateCall,
            canManage(session), actionName, busy, actionTitle, callsSideCount(count), avatars, summary } };
}

void ChannelCallsViewModel::refreshLists()
{
    const auto calendar = Support::Calendar::current();
    const auto now = runtime.clock ? runtime.clock->now() : Support::Date::now();
    QList<HubListRow> cards;
    for (const auto& session : filter_->filteredSessions()) {
        cards.append(cardRow(session, calendar, now));
    }
    cards_->setRows(std::move(cards));

    filter_->refreshChips();

    const auto me = myUserID();
    QList<HubListRow> lines;
    if (detailWeave_) {
        int position = 0;
        for (const auto& line : detailWeave_->lines) {
            lines.append({ QString::number(position++),
                { callsText(line.speakerLabel), callsText(line.text), me && line.speakerID == me, line.echoSuspect } });
        }
    }
    lines_->setRows(std::move(lines));

    QList<HubListRow> sides;
    std::vector<std::string> sharers;
    for (const auto& side : detailContributions_) {
        if (std::find(sharers.begin(), sharers.end(), side.sharedBy) == sharers.end()) {
            sharers.push_back(side.sharedBy);
        }
    }
    const auto sideRow = [&](const std::string& userID, bool pending) {
        const auto display = displayOf(userID);
        return HubListRow { callsText(userID),
            { callsText(userID), callsText(displayName(display)),
                callsText(ChannelMentions::memberInitials(display.email, display.userID)), me && *me == userID,
                pending } };
    };
    for (const auto& userID : sharers) {
        sides.append(sideRow(userID, false));
    }
    if (openSession_) {
        for (const auto& userID : openSession_->participants) {
            if (std::find(sharers.begin(), sharers.end(), userID) == sharers.end()) {
                sides.append(sideRow(userID, true));
            }
        }
    }
    sides_->setRows(std::move(sides));

    merge_->refreshRows(calendar);
}

std::optional<std::string> ChannelCallsViewModel::inPersonBanner() const
{
    if (!detailWeave_ || detailWeave_->mode.kind != ChannelsKit::WeaveMode::Kind::inPerson) {
        return std::nullopt;
    }
    const auto& recorder = detailWeave_->mode.recordedBy;
    const auto names = roster();
    if (const auto found = names.find(recorder); found != names.end()) {
        return ChannelsKit::ChannelCallRules::inPersonCaption(found->second);
    }
    if (const auto display = displayProvider ? displayProvider(recorder) : std::nullopt) {
        return ChannelsKit::ChannelCallRules::inPersonCaption(
            ChannelMentions::memberInitials(display->email, display->userID));
    }
    return ChannelsKit::ChannelCallRules::inPersonCaption(recorder.substr(0, 8));
}

std::string ChannelCallsViewModel::analysisAuthorText(const ChannelsKit::SessionAnalysis& analysis) const
{
    const auto display
        = displayProvider && analysis.enrichBy ? displayProvider(*analysis.enrichBy) : std::nullopt;
    return ChannelMentions::writtenBy(analysis.enrichBy, myUserIDProvider ? myUserIDProvider() : std::nullopt,
        display ? display->email : std::nullopt);
}

QVariantMap ChannelCallsViewModel::detailValues() const
{
    QVariantMap values;
    if (!openSession_) {
        return values;
    }
    const auto& session = *openSession_;
    const auto calendar = Support::Calendar::current();
    const auto type = meetingType(session);
    values["sessionID"] = callsText(session.id);
    values["title"] = callsText(session.title);
    values["hasType"] = type.has_value();
    values["typeName"] = type ? callsText(type->name) : QString();
    values["typeEmoji"] = type ? callsText(type->emoji.value_or("")) : QString();
    values["typeColor"] = type ? callsText(type->color) : QString();
    values["startLabel"] = callsText(ChannelsKit::ChannelCallRules::sessionStartLabel(session.startedAt, calendar));
    values["isPrivate"] = isPrivate(session);
    values["inPersonBanner"] = callsText(inPersonBanner().value_or(""));
    values["hasInPersonBanner"] = inPersonBanner().has_value();
    values["newSideBanner"] = callsText(detailBanner_.value_or(""));
    values["hasNewSideBanner"] = detailBanner_.has_value();
    values["approximate"] = detailWeave_
        && std::any_of(
            detailWeave_->lines.begin(), detailWeave_->lines.end(), [](const auto& line) { return line.approx; });
    const auto found = analyses_.find(session.id);
    const auto* analysis = found == analyses_.end() ? nullptr : &found->second;
    values["summary"] = analysis ? callsText(analysis->summary.value_or("")) : QString();
    values["note"] = analysis ? callsText(analysis->note.value_or("")) : QString();
    values["performance"] = analysis ? callsText(analysis->performance.value_or("")) : QString();
    values["analysisAuthor"] = analysis ? callsText(analysisAuthorText(*analysis)) : QString();
    values["isAdmin"] = isAdmin();
    values["canReanalyze"] = canReanalyze(session);
    values["reanalyzing"] = reanalyzingSessionID_ == session.id;
    values["visibility"] = callsText(std::string(ChannelsKit::ChannelCallRules::toString(shownVisibility())));
    values["visibilityLabel"] = callsVisibilityLabel(shownVisibility());
    values["visibilityCaption"]
        = callsText(ChannelsKit::ChannelCallRules::visibilityCaption(shownVisibility(), analysisSubjectName()));
    values["visibilityError"] = callsText(analysisVisibilityError_.value_or(""));
    return values;
}

void ChannelCallsViewModel::appear()
{
    if (!hasLoaded_ || std::exchange(loadedOffScreen_, false)) {
        load();
    }
}

void ChannelCallsViewModel::openCard(const QString& sessionID)
{
    if (const auto* session = listedSession(sessionID.toStdString())) {
        openDetail(*session);
    }
}

void ChannelCallsViewModel::analyzeCard(const QString& sessionID)
{
    analyzeSession(sessionID.toStdString());
}

void ChannelCallsViewModel::reanalyzeCard(const QString& sessionID)
{
    if (onReanalyzeSession) {
        onReanalyzeSession(sessionID.toStdString());
    }
}

void ChannelCallsViewModel::mergeCard(const QString& sessionID)
{
    if (const auto* session = listedSession(sessionID.toStdString())) {
        merge_->begin(*session);
    }
}

void ChannelCallsViewModel::reanalyzeOpen()
{
    if (openSession_ && onReanalyzeSession) {
        onReanalyzeSession(openSession_->id);
    }
}

void ChannelCallsViewModel::chooseVisibility(const QString& visibility)
{
    const auto chosen = ChannelsKit::ChannelCallRules::analysisVisibilityFromString(visibility.toStdString());
    if (!openSession_ || !chosen || *chosen == ChannelsKit::ChannelCallRules::AnalysisVisibility::custom) {
        return;
    }
    updateAnalysisVisibility(openSession_->id, *chosen, {});
}

QObject* ChannelCallsViewModel::makeViewersSelection()
{
    std::set<std::string> viewers;
    if (openSession_) {
        if (const auto found = analyses_.find(openSession_->id); found != analyses_.end()) {
            viewers.insert(found->second.viewers.begin(), found->second.viewers.end());
        }
    }
    return new ChannelCallViewersSelection(
        weak_from_this(), openSession_ ? openSession_->id : std::string(), std::move(viewers));
}

} // namespace CorvelleUI
