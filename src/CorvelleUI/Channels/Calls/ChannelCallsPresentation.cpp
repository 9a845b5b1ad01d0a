// What the tab's views show, as list rows by id and small maps of values, refreshed whenever the
// model changes; and the users' actions, by session id.

#include <QVariantList>

#include <algorithm>
#include <utility>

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

} // namespace

void ChannelCallsViewModel::setUpPresentation()
{
    cards_ = new HubListModel(
        { "sessionID", "title", "hasType", "typeName", "typeEmoji", "typeColor", "status", "statusText", "startLabel",
            "isPrivate", "canManage", "action", "busy", "actionTitle", "sideCount", "avatars", "summary" },
        this);
    const auto refresh = [this] {
        refreshLists();
        Q_EMIT presentationChanged();
        Q_EMIT detail_->presentationChanged();
    };
    for (const auto signal : { &ChannelCallsViewModel::listChanged, &ChannelCallsViewModel::phaseChanged }) {
        connect(this, signal, this, refresh);
    }
    connect(analysis_.get(), &ChannelCallAnalyses::changed, this, refresh);
    connect(detail_.get(), &ChannelCallDetail::changed, this, refresh);
    connect(merge_.get(), &ChannelCallMerge::changed, this, refresh);
    connect(filter_.get(), &ChannelCallsFilter::changed, this, refresh);
}

QObject* ChannelCallsViewModel::cardsModel() const
{
    return cards_;
}

ChannelMemberDisplay ChannelCallsViewModel::displayOf(const std::string& userID) const
{
    auto display = displayProvider ? displayProvider(userID) : std::nullopt;
    return display ? *display : ChannelMemberDisplay { userID, std::nullopt, "member" };
}

HubListRow ChannelCallsViewModel::cardRow(
    const ChannelsKit::CallSession& session, const Support::Calendar& calendar, Support::Date now) const
{
    const auto type = meetingType(session);
    const auto status = analysis_->status(session.id);
    const auto statusText = ChannelsKit::ChannelCallRules::analysisStatusLabel(status, calendar, now);
    const auto action = listAction(session);
    const bool busy = analysis_->busy(session.id);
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
    const auto now = runtime().clock ? runtime().clock->now() : Support::Date::now();
    QList<HubListRow> cards;
    for (const auto& session : filter_->filteredSessions()) {
        cards.append(cardRow(session, calendar, now));
    }
    cards_->setRows(std::move(cards));

    filter_->refreshChips();

    detail_->refreshRows();

    merge_->refreshRows(calendar);
}

void ChannelCallsViewModel::appear()
{
    if (!hasLoaded_ || std::exchange(loadedOffScreen_, false)) {
        load();
    }
}

void ChannelCallsViewModel::analyzeCard(const QString& sessionID)
{
    analysis_->analyze(sessionID.toStdString());
}

void ChannelCallsViewModel::reanalyzeCard(const QString& sessionID)
{
    if (onReanalyzeSession) {
        onReanalyzeSession(sessionID.toStdString());
    }
}

} // namespace CorvelleUI
