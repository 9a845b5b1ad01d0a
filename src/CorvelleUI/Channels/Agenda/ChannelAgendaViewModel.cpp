#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "Support/AsyncFlow.h"
#include "ZibboCore/EnglishDates.h"

namespace CorvelleUI {

using ChannelsKit::ChannelMeeting;
using ChannelsKit::MeetingType;

namespace AgendaLayout {

double columnWidth(double width)
{
    return std::max((width - 48.0) / 7.0, 120.0);
}

std::vector<std::vector<std::size_t>> rows(std::size_t count, std::size_t perRow)
{
    std::vector<std::vector<std::size_t>> result;
    if (perRow == 0) {
        return result;
    }
    for (std::size_t start = 0; start < count; start += perRow) {
        auto& row = result.emplace_back();
        for (std::size_t index = start; index < std::min(start + perRow, count); ++index) {
            row.push_back(index);
        }
    }
    return result;
}

std::string weekRangeLabel(const std::vector<AgendaDay>& days)
{
    if (days.empty()) {
        return {};
    }
    const auto& first = days.front();
    const auto& last = days.back();
    return first.weekdayLabel + " " + first.dayNumber + " \u2013 " + last.weekdayLabel + " " + last.dayNumber;
}

std::string dayAccessibilityLabel(const AgendaDay& day)
{
    return day.weekdayLabel + " " + day.dayNumber + ", " + std::to_string(day.meetings.size()) + " meetings";
}

double sheetHeight(bool showsContacts, double windowHeight)
{
    const double natural = showsContacts ? 830.0 : 760.0;
    if (!std::isfinite(windowHeight)) {
        return natural;
    }
    return std::max(200.0, std::min(natural, windowHeight - 40.0));
}

} // namespace AgendaLayout

namespace AgendaDates {

std::string iso8601(const Support::Calendar& calendar, Support::Date date)
{
    const auto whole = Support::Date::fromMicrosecondsSince1970(
        date.microsecondsSince1970() - ((date.microsecondsSince1970() % 1'000'000) + 1'000'000) % 1'000'000);
    const auto local = calendar.fields(whole);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", local.year, local.month % 100, local.day % 100,
        local.hour % 100, local.minute % 100, local.second % 100);
    const auto zone = calendar.zoneName();
    if (zone == "UTC" || zone == "Etc/UTC" || zone == "Etc/Zulu" || zone == "Zulu") {
        return std::string(text) + "Z";
    }
    // The offset: the same wall-clock time read as UTC, less the instant.
    const auto asUTC = Support::Calendar::named("UTC").date(
        local.year, local.month, local.day, local.hour, local.minute, local.second);
    const auto offsetMinutes = static_cast<long>(std::lround(asUTC.secondsSince(whole) / 60.0));
    const auto magnitude = std::labs(offsetMinutes);
    char offset[8];
    std::snprintf(
        offset, sizeof offset, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', (magnitude / 60) % 100, magnitude % 60);
    return std::string(text) + offset;
}

} // namespace AgendaDates

namespace AgendaMeetings {

std::optional<Support::Date> parseDate(std::string_view text)
{
    return Support::Date::parseIso8601(text);
}

bool startsEarlier(const ChannelMeeting& left, const ChannelMeeting& right)
{
    const auto leftStart = parseDate(left.startsAt).value_or(Support::Date::earliest());
    const auto rightStart = parseDate(right.startsAt).value_or(Support::Date::earliest());
    return leftStart < rightStart;
}

bool isMemberID(std::string_view entry)
{
    return entry.find('@') == std::string_view::npos;
}

bool isExternalEmail(std::string_view entry)
{
    return !isMemberID(entry);
}

std::optional<std::string> meetURL(const ChannelMeeting& meeting)
{
    if (!meeting.googleMeetURL) {
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(*meeting.googleMeetURL), QUrl::StrictMode);
    // Any member writes the link: "Join" goes only to the meeting service itself, its host exactly
    // (a name that merely starts with it is another site), on the default port, with no user part.
    if (!url.isValid() || url.scheme() != QStringLiteral("https")
        || url.host(QUrl::FullyEncoded).toLower() != QStringLiteral("meet.google.com") || url.port() != -1
        || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace AgendaMeetings

ChannelAgendaViewModel::ChannelAgendaViewModel(
    ChannelContext& context, Support::Date referenceNow, Support::Calendar calendar, Seeds seeds)
    : context_(context)
    , referenceNow_(referenceNow)
    , calendar_(calendar)
    , seededMembers_(std::move(seeds.members))
    , seededIsAdmin_(seeds.isAdmin)
    , seededGoogleConnected_(seeds.googleConnected)
    , meetings_(std::move(seeds.meetings))
    , meetingTypes_(std::move(seeds.meetingTypes))
    , contactSearch_(
          std::make_unique<AgendaContactSearch>(*this, std::move(seeds.contacts), std::move(seeds.contactsPageToken)))
    , sync_(std::make_unique<AgendaCalendarSync>(*this, std::move(seeds.pendingSyncIDs)))
{
    weekStart_ = weekStartOf(referenceNow_);
    // Seeded meetings or types are a loaded agenda; without them it loads when shown.
    if (!meetings_.empty() || !meetingTypes_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
}

const ChannelsKit::Channel& ChannelAgendaViewModel::channel() const
{
    return context_.channel();
}

const std::shared_ptr<ChannelsKit::ChannelsService>& ChannelAgendaViewModel::service() const
{
    return context_.service();
}

const std::optional<ChannelsKit::ChannelsIdentity>& ChannelAgendaViewModel::identity() const
{
    return context_.identity() ? context_.identity() : fetchedIdentity_;
}

Support::AsyncFlow ChannelAgendaViewModel::flow() const
{
    return Support::AsyncFlow(context_.runtime().executor, context_.runtime().mainQueue);
}

// Derived values

std::vector<ChannelMemberDisplay> ChannelAgendaViewModel::members() const
{
    return membersProvider ? membersProvider() : seededMembers_;
}

bool ChannelAgendaViewModel::isAdmin() const
{
    return isAdminProvider ? isAdminProvider() : seededIsAdmin_;
}

bool ChannelAgendaViewModel::googleConnected() const
{
    return googleConnectedProvider ? googleConnectedProvider() : seededGoogleConnected_;
}

std::optional<std::string> ChannelAgendaViewModel::myUserID() const
{
    return identity() ? std::optional(identity()->userID) : std::nullopt;
}

Support::Date ChannelAgendaViewModel::weekStartOf(Support::Date date) const
{
    const auto dayStart = calendar_.startOfDay(date);
    const auto weekday = calendar_.fields(dayStart).weekday;
    const auto back = static_cast<int>((weekday + 5) % 7);
    return calendar_.startOfDay(dayStart, -back);
}

Support::Date ChannelAgendaViewModel::weekEnd() const
{
    return calendar_.startOfDay(weekStart_, 7);
}

bool ChannelAgendaViewModel::isVisible(const ChannelMeeting& meeting) const
{
    const auto type = typeOfMeeting(meeting);
    const auto visibility = type ? type->defaultVisibility : std::string("channel");
    if (visibility != "participants" && visibility != "participants_admins") {
        return true;
    }
    const auto me = myUserID();
    const bool takesPart = me
        && (std::find(meeting.attendees.begin(), meeting.attendees.end(), *me) != meeting.attendees.end()
            || meeting.createdBy == me);
    if (takesPart) {
        return true;
    }
    return visibility == "participants_admins" && isAdmin();
}

std::optional<MeetingType> ChannelAgendaViewModel::typeOfMeeting(const ChannelMeeting& meeting) const
{
    if (!meeting.meetingTypeID) {
        return std::nullopt;
    }
    for (const auto& type : meetingTypes_) {
        if (type.id == *meeting.meetingTypeID) {
            return type;
        }
    }
    return std::nullopt;
}

std::string ChannelAgendaViewModel::timeLabel(const ChannelMeeting& meeting) const
{
    const auto start = AgendaMeetings::parseDate(meeting.startsAt);
    if (!start) {
        return {};
    }
    const auto fields = calendar_.fields(*start);
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", fields.hour % 100, fields.minute % 100);
    return text;
}

std::vector<ChannelMemberDisplay> ChannelAgendaViewModel::attendeeDisplays(const ChannelMeeting& meeting) const
{
    const auto all = members();
    std::vector<ChannelMemberDisplay> displays;
    for (const auto& id : meeting.attendees) {
        const auto found
            = std::find_if(all.begin(), all.end(), [&](const ChannelMemberDisplay& m) { return m.userID == id; });
        displays.push_back(found != all.end() ? *found : ChannelMemberDisplay { id, std::nullopt, "member" });
    }
    for (const auto& email : meeting.externalEmails) {
        displays.push_back(ChannelMemberDisplay { email, email, "member" });
    }
    return displays;
}

std::vector<ChannelMeeting> ChannelAgendaViewModel::visibleMeetings() const
{
    std::vector<ChannelMeeting> visible;
    std::copy_if(meetings_.begin(), meetings_.end(), std::back_inserter(visible),
        [&](const ChannelMeeting& meeting) { return isVisible(meeting); });
    return visible;
}

std::vector<AgendaDay> ChannelAgendaViewModel::days() const
{
    const auto visible = visibleMeetings();
    const auto today = calendar_.dayKey(referenceNow_);
    std::vector<AgendaDay> result;
    for (int n = 0; n < 7; ++n) {
        AgendaDay day;
        day.date = calendar_.startOfDay(weekStart_, n);
        const auto key = calendar_.dayKey(day.date);
        const auto fields = calendar_.fields(day.date);
        day.weekdayLabel = std::string(ZibboCore::EnglishDates::weekdayName(fields.weekday).substr(0, 3));
        day.dayNumber = std::to_string(fields.day);
        day.isToday = key == today;
        for (const auto& meeting : visible) {
            const auto start = AgendaMeetings::parseDate(meeting.startsAt);
            if (start && calendar_.dayKey(*start) == key) {
                day.meetings.push_back(meeting);
            }
        }
        std::stable_sort(day.meetings.begin(), day.meetings.end(), AgendaMeetings::startsEarlier);
        result.push_back(std::move(day));
    }
    return result;
}

void ChannelAgendaViewModel::setHasLoaded(bool loaded)
{
    if (loaded == hasLoaded_) {
        return;
    }
    hasLoaded_ = loaded;
    Q_EMIT changed();
}

// Loading and the week

void ChannelAgendaViewModel::load()
{
    if (!context_.service()) {
        return;
    }
    phase_ = ChannelsLoadPhase::loading;
    Q_EMIT changed();
    const auto weekRequest = weekRequests_.next();
    const auto loadRequest = ++loadRequests_;
    struct Fetched {
        std::optional<ChannelsKit::ChannelsIdentity> identity;
        Support::Outcome<std::vector<MeetingType>> types;
        Support::Outcome<std::vector<ChannelMeeting>> meetings;
    };
    flow().runWeakly(
        weak_from_this(),
        [service = context_.service(), needsIdentity = !identity().has_value(), channelID = context_.channel().id,
            from = isoWire(weekStart_), to = isoWire(weekEnd())](std::stop_token stop) {
            Fetched fetched;
            if (needsIdentity) {
                auto identity = Support::attempt([&] { return service->currentIdentity(stop); });
                if (identity.ok()) {
                    fetched.identity = std::move(identity.value);
                }
            }
            fetched.types = Support::attempt([&] { return service->listMeetingTypes(channelID, stop); });
            if (fetched.types.ok()) {
                fetched.meetings
                    = Support::attempt([&] { return service->listMeetings(channelID, from, to, stop); });
            }
            return fetched;
        },
        [weekRequest, loadRequest](ChannelAgendaViewModel& self, Fetched fetched) {
            if (fetched.identity && !self.identity()) {
                self.fetchedIdentity_ = std::move(fetched.identity);
            }
            if (loadRequest != self.loadRequests_) {
                Q_EMIT self.changed();
                return;
            }
            if (!fetched.types.ok()) {
                self.phase_ = ChannelsLoadPhase::failed;
                Q_EMIT self.changed();
                return;
            }
            self.meetingTypes_ = std::move(*fetched.types.value);
            if (!fetched.meetings.ok()) {
                self.phase_ = ChannelsLoadPhase::failed;
                Q_EMIT self.changed();
                return;
            }
            if (self.weekRequests_.isCurrent(weekRequest)) {
                self.meetings_ = std::move(*fetched.meetings.value);
            }
            self.phase_ = ChannelsLoadPhase::loaded;
            self.hasLoaded_ = true;
            Q_EMIT self.changed();
        });
}

void ChannelAgendaViewModel::reload()
{
    hasLoaded_ = false;
    load();
}

void ChannelAgendaViewModel::reloadWeek(std::function<void()> done)
{
    if (!context_.service()) {
        if (done) {
            done();
        }
        return;
    }
    const auto request = weekRequests_.next();
    flow().run(
        shared_from_this(),
        [service = context_.service(), channelID = context_.channel().id, from = isoWire(weekStart_), to = isoWire(weekEnd())](
            std::stop_token stop) {
            return Support::attempt([&] { return service->listMeetings(channelID, from, to, stop); });
        },
        [weak = weak_from_this(), request, done = std::move(done)](
            Support::Outcome<std::vector<ChannelMeeting>> fetched) {
            if (const auto self = weak.lock(); self && self->weekRequests_.isCurrent(request)) {
                if (fetched.ok()) {
                    self->meetings_ = std::move(*fetched.value);
                    self->phase_ = ChannelsLoadPhase::loaded;
                } else {
                    self->phase_ = self->meetings_.empty() ? ChannelsLoadPhase::failed : ChannelsLoadPhase::loaded;
                }
                Q_EMIT self->changed();
            }
            if (done) {
                done();
            }
        });
}

void ChannelAgendaViewModel::previousWeek()
{
    weekStart_ = calendar_.startOfDay(weekStart_, -7);
    Q_EMIT changed();
    reloadWeek();
}

void ChannelAgendaViewModel::nextWeek()
{
    weekStart_ = calendar_.startOfDay(weekStart_, 7);
    Q_EMIT changed();
    reloadWeek();
}

void ChannelAgendaViewModel::goToToday()
{
    weekStart_ = weekStartOf(referenceNow_);
    Q_EMIT changed();
    reloadWeek();
}

// What the views read

QString ChannelAgendaViewModel::weekRangeText() const
{
    return QString::fromStdString(AgendaLayout::weekRangeLabel(days()));
}

QVariantMap ChannelAgendaViewModel::cardOf(const ChannelMeeting& meeting) const
{
    const auto type = typeOfMeeting(meeting);
    const auto attendees = attendeeDisplays(meeting);
    const auto time = timeLabel(meeting);
    QStringList badges;
    for (std::size_t i = 0; i < std::min<std::size_t>(attendees.size(), 3); ++i) {
        badges.append(QString::fromStdString(ChannelMentions::memberInitials(attendees[i].email, attendees[i].userID)));
    }
    const auto rest = attendees.size() > 3 ? attendees.size() - 3 : 0;
    const auto link = AgendaMeetings::meetURL(meeting);
    QVariantMap card;
    card.insert(QStringLiteral("id"), QString::fromStdString(meeting.id));
    card.insert(QStringLiteral("title"), QString::fromStdString(meeting.title));
    card.insert(QStringLiteral("time"), QString::fromStdString(time));
    card.insert(QStringLiteral("accessibilityLabel"), QString::fromStdString(time + " " + meeting.title));
    card.insert(QStringLiteral("color"), QString::fromStdString(type ? type->color : std::string("royal")));
    card.insert(QStringLiteral("emoji"), QString::fromStdString(type && type->emoji ? *type->emoji : std::string()));
    card.insert(QStringLiteral("badges"), badges);
    card.insert(QStringLiteral("more"), rest > 0 ? QStringLiteral("+%1").arg(rest) : QString());
    card.insert(QStringLiteral("meetURL"), link ? QString::fromStdString(*link) : QString());
    card.insert(QStringLiteral("needsSyncRetry"), sync_->needsSyncRetry(meeting));
    card.insert(QStringLiteral("retrying"), sync_->retryingSyncMeetingID() == meeting.id);
    return card;
}

QVariantList ChannelAgendaViewModel::dayList() const
{
    QVariantList list;
    for (const auto& day : days()) {
        QVariantList cards;
        for (const auto& meeting : day.meetings) {
            cards.append(cardOf(meeting));
        }
        QVariantMap entry;
        entry.insert(QStringLiteral("key"), QString::fromStdString(calendar_.dayKey(day.date)));
        entry.insert(QStringLiteral("weekdayLabel"), QString::fromStdString(day.weekdayLabel));
        entry.insert(QStringLiteral("dayNumber"), QString::fromStdString(day.dayNumber));
        entry.insert(QStringLiteral("isToday"), day.isToday);
        entry.insert(
            QStringLiteral("accessibilityLabel"), QString::fromStdString(AgendaLayout::dayAccessibilityLabel(day)));
        entry.insert(QStringLiteral("meetings"), cards);
        list.append(entry);
    }
    return list;
}

void ChannelAgendaViewModel::openMeetLink(const QString& meetingID) const
{
    const auto id = meetingID.toStdString();
    for (const auto& meeting : meetings_) {
        if (meeting.id == id) {
            if (const auto link = AgendaMeetings::meetURL(meeting)) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(*link)));
            }
            return;
        }
    }
}

} // namespace CorvelleUI
