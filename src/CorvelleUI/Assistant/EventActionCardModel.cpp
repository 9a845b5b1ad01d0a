#include "CorvelleUI/Assistant/EventActionCardModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QLocale>

#include "CorvelleUI/Assistant/ZibboDrafts.h"

namespace CorvelleUI {

namespace {

Support::Date dateOf(const QDateTime& time)
{
    return Support::Date::fromMicrosecondsSince1970(
        std::clamp<std::int64_t>(time.toMSecsSinceEpoch(), Support::Date::earliestMicrosecondsSince1970 / 1000,
            Support::Date::latestMicrosecondsSince1970 / 1000)
        * 1000);
}

} // namespace

EventActionCardModel::EventActionCardModel(ZibboCore::EventDraft draft, ZibboDrafts& drafts, Support::Date now)
    : ActionCardModel(draft.id, headerTitle, headerSymbol, drafts)
    , draft_(std::move(draft))
    , title_(QString::fromStdString(draft_.title))
    , start_(draft_.start.value_or(now))
    , hasStart_(draft_.start.has_value())
    , invitees_(joined(draft_.attendees))
    , notes_(QString::fromStdString(draft_.notes))
{
    checkGrounding();
    derived_ = derive();
}

void EventActionCardModel::setTitle(const QString& text)
{
    if (text == title_)
        return;
    title_ = text;
    Q_EMIT titleChanged();
}

QDateTime EventActionCardModel::startDateTime() const
{
    const auto millis = static_cast<qint64>(std::floor(start_.secondsSince1970() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(millis);
}

QString EventActionCardModel::startText() const
{
    return QLocale(QLocale::English).toString(startDateTime(), QStringLiteral("ddd d MMM yyyy, h:mm AP"));
}

void EventActionCardModel::chooseStart(const QDateTime& start)
{
    if (start.isValid())
        chooseStart(dateOf(start));
}

void EventActionCardModel::chooseStart(Support::Date start)
{
    if (start == start_)
        return;
    start_ = start;
    hasStart_ = true;
    Q_EMIT startChanged();
    refresh();
}

void EventActionCardModel::setInvitees(const QString& text)
{
    if (text == invitees_)
        return;
    invitees_ = text;
    Q_EMIT inviteesChanged();
    refresh();
}

void EventActionCardModel::setNotes(const QString& text)
{
    if (text == notes_)
        return;
    notes_ = text;
    Q_EMIT notesChanged();
}

void EventActionCardModel::checkGrounding()
{
    // A "grounded:" claim the cited recordings do not bear out is marked like a guess.
    claimedGroundingFails_
        = claimsGrounding(draft_.provenance, "attendees") && drafts().attendeesNeedReview(draft_, citedSourceList());
}

std::vector<std::string> EventActionCardModel::attendees() const
{
    // An invitee "me" would reach the calendar as someone named "me".
    return withOwnAddress(ZibboCore::RecipientListParser::split(invitees_.toStdString()));
}

EventActionCardModel::Derived EventActionCardModel::derive() const
{
    const std::string text = invitees_.toStdString();
    const bool invalid = !ZibboCore::RecipientListParser::invalidEntries(text).empty();
    return Derived {
        .committed = drafts().committedActionIDs().contains(draftId()),
        .hasStart = hasStart_,
        .hasAttendees = !attendees().empty(),
        .inviteesMarked = provenanceIs(draft_.provenance, "attendees", "inferred") || claimedGroundingFails_ || invalid,
        .addressWarningVisible = invalid,
    };
}

void EventActionCardModel::refresh()
{
    Derived next = derive();
    if (next == derived_)
        return;
    derived_ = next;
    Q_EMIT derivedChanged();
}

QString EventActionCardModel::commitText() const
{
    if (!derived_.committed)
        return QString::fromUtf8(addLabel);
    return QString::fromUtf8(derived_.hasAttendees ? openedLabel : onCalendarLabel);
}

ZibboCore::EventDraft EventActionCardModel::editedDraft() const
{
    // Moving the start moves the end with it, so the event keeps the length it was proposed with.
    Support::Date end = ZibboCore::EventDraft::effectiveEnd(start_, draft_.end, draft_.durationMinutes);
    if (draft_.start && draft_.end && *draft_.end > *draft_.start)
        end = start_.addingSeconds(draft_.end->secondsSince(*draft_.start));
    return ZibboCore::EventDraft {
        .id = draft_.id,
        .title = title_.toStdString(),
        .start = start_,
        .end = end,
        .durationMinutes = draft_.durationMinutes,
        .notes = notes_.toStdString(),
        .attendees = attendees(),
        .provenance = draft_.provenance,
    };
}

bool EventActionCardModel::addToCalendar()
{
    if (!hasStart_)
        return false;
    return settle(drafts().scheduleEventDraft(editedDraft()), commitFailedText);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_EventActionCardModel.cpp"
