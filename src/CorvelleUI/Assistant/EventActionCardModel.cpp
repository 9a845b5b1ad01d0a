#include "CorvelleUI/Assistant/EventActionCardModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QLocale>

#include "CorvelleUI/Assistant/ZibboViewModel.h"

namespace CorvelleUI {

namespace {

QString joined(const std::vector<std::string>& entries)
{
    QStringList parts;
    for (const std::string& entry : entries)
        parts.append(QString::fromStdString(entry));
    return parts.join(QStringLiteral(", "));
}

Support::Date dateOf(const QDateTime& time)
{
    return Support::Date::fromMicrosecondsSince1970(
        std::clamp<std::int64_t>(time.toMSecsSinceEpoch(), Support::Date::earliestMicrosecondsSince1970 / 1000,
            Support::Date::latestMicrosecondsSince1970 / 1000)
        * 1000);
}

} // namespace

EventActionCardModel::EventActionCardModel(ZibboCore::EventDraft draft, ZibboViewModel& viewModel, Support::Date now)
    : QObject(&viewModel)
    , draft_(std::move(draft))
    , viewModel_(viewModel)
    , title_(QString::fromStdString(draft_.title))
    , start_(draft_.start.value_or(now))
    , hasStart_(draft_.start.has_value())
    , invitees_(joined(draft_.attendees))
    , notes_(QString::fromStdString(draft_.notes))
{
    checkGrounding();
    derived_ = derive();
    connect(&viewModel_, &ZibboViewModel::committedActionIDsChanged, this, &EventActionCardModel::refresh);
    connect(&viewModel_, &ZibboViewModel::selfEmailChanged, this, &EventActionCardModel::refresh);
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

void EventActionCardModel::setCitedSources(const QVariant& sources)
{
    citedSourcesValue_ = sources;
    Q_EMIT citedSourcesChanged();
    std::vector<Store::ZibboSource> read = citedSourcesFrom(sources);
    if (read == citedSources_)
        return;
    citedSources_ = std::move(read);
    checkGrounding();
    refresh();
}

void EventActionCardModel::checkGrounding()
{
    auto found = draft_.provenance.find("attendees");
    const bool claimsGrounding
        = found != draft_.provenance.end() && found->second.starts_with(ZibboCore::DraftGrounding::groundedPrefix);
    claimedGroundingFails_ = claimsGrounding && viewModel_.attendeesNeedReview(draft_, citedSources_);
}

bool EventActionCardModel::inferred(const char* key) const
{
    auto found = draft_.provenance.find(key);
    return found != draft_.provenance.end() && found->second == "inferred";
}

std::vector<std::string> EventActionCardModel::attendees() const
{
    // An invitee "me" would reach the calendar as someone named "me".
    const std::optional<std::string>& ownAddress = viewModel_.selfEmail();
    std::vector<std::string> attendees;
    for (std::string& entry : ZibboCore::RecipientListParser::split(invitees_.toStdString())) {
        if (entry != "me")
            attendees.push_back(std::move(entry));
        else if (ownAddress)
            attendees.push_back(*ownAddress);
    }
    return attendees;
}

EventActionCardModel::Derived EventActionCardModel::derive() const
{
    const std::string text = invitees_.toStdString();
    const bool invalid = !ZibboCore::RecipientListParser::invalidEntries(text).empty();
    // A "grounded:" claim the cited recordings do not bear out is marked like a guess.
    return Derived {
        .committed = viewModel_.committedActionIDs().contains(draftId()),
        .hasStart = hasStart_,
        .hasAttendees = !attendees().empty(),
        .inviteesMarked = inferred("attendees") || claimedGroundingFails_ || invalid,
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
    const bool added = viewModel_.scheduleEventDraft(editedDraft());
    const QString error = added ? QString() : QString::fromUtf8(commitFailedText);
    if (error != errorText_) {
        errorText_ = error;
        Q_EMIT errorTextChanged();
    }
    return added;
}

void EventActionCardModel::dismiss()
{
    viewModel_.dismissAction(draftId());
}

} // namespace CorvelleUI
