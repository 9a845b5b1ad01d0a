// The meeting being edited: its draft's fields, its type and what the user may do with it.

#include "CorvelleUI/Channels/Agenda/AgendaMeetingEditor.h"

#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/Agenda/AgendaMeetingSaving.h"
#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"
#include "ZibboCore/EnglishDates.h"

namespace CorvelleUI {

using ChannelsKit::ChannelMeeting;
using ChannelsKit::MeetingType;

namespace {

std::string editorTypeText(const MeetingType& type)
{
    return type.emoji && !type.emoji->empty() ? *type.emoji + " " + type.name : type.name;
}

} // namespace

AgendaMeetingEditor::AgendaMeetingEditor(ChannelAgendaViewModel& agenda)
    : agenda_(agenda)
    , saving_(std::make_unique<AgendaMeetingSaving>(agenda, *this))
{
    connect(&agenda_, &ChannelAgendaViewModel::changed, this, &AgendaMeetingEditor::changed);
}

AgendaMeetingEditor::~AgendaMeetingEditor() = default;

void AgendaMeetingEditor::announce()
{
    Q_EMIT agenda_.changed();
}

bool AgendaMeetingEditor::createdByMe(const std::optional<std::string>& createdBy) const
{
    return createdBy == agenda_.myUserID();
}

// The draft and what it allows

Support::Date AgendaMeetingEditor::defaultStart() const
{
    const auto& calendar = agenda_.calendar();
    const auto now = calendar.fields(agenda_.referenceNow());
    const auto hourStart = calendar.date(now.year, now.month, now.day, now.hour);
    const auto nextHour = hourStart.addingSeconds(3600);
    const auto offset = calendar.daysBetween(agenda_.weekStartOf(agenda_.referenceNow()), agenda_.weekStart());
    if (offset == 0) {
        return nextHour;
    }
    // Moved by whole local days, keeping the wall-clock hour.
    const auto moved = calendar.fields(calendar.startOfDay(nextHour, offset));
    const auto atHour = calendar.fields(nextHour);
    return calendar.date(moved.year, moved.month, moved.day, atHour.hour, atHour.minute);
}

std::set<std::string> AgendaMeetingEditor::allMemberIDs() const
{
    std::set<std::string> ids;
    for (const auto& member : agenda_.members()) {
        ids.insert(member.userID);
    }
    return ids;
}

std::set<std::string> AgendaMeetingEditor::defaultAttendees(const std::optional<std::string>& typeID) const
{
    if (typeID) {
        for (const auto& type : agenda_.meetingTypes()) {
            if (type.id == *typeID && type.defaultVisibility == "participants") {
                return {};
            }
        }
    }
    return allMemberIDs();
}

std::optional<MeetingType> AgendaMeetingEditor::selectedMeetingType() const
{
    if (!draft_ || !draft_->meetingTypeID) {
        return std::nullopt;
    }
    for (const auto& type : agenda_.meetingTypes()) {
        if (type.id == *draft_->meetingTypeID) {
            return type;
        }
    }
    return std::nullopt;
}

bool AgendaMeetingEditor::canEditDraft() const
{
    if (!draft_) {
        return false;
    }
    if (!draft_->meetingID) {
        return true;
    }
    return createdByMe(draft_->createdBy) || agenda_.isAdmin();
}

bool AgendaMeetingEditor::canSaveDraft() const
{
    if (!draft_ || Support::Text::trimmed(draft_->title).empty()) {
        return false;
    }
    if (!draft_->meetingTypeID || draft_->meetingTypeID->empty()) {
        return false;
    }
    const auto type = selectedMeetingType();
    if (type && type->defaultVisibility != "channel") {
        auto others = draft_->attendees;
        if (const auto me = agenda_.myUserID()) {
            others.erase(*me);
        }
        return !others.empty();
    }
    return true;
}

bool AgendaMeetingEditor::showMeetToggle() const
{
    return agenda_.googleConnected() && draft_ && !draft_->meetingID;
}

bool AgendaMeetingEditor::showContacts() const
{
    return agenda_.googleConnected() && draft_;
}

bool AgendaMeetingEditor::showCreatorCalendarNotice() const
{
    return draft_ && draft_->meetingID && canEditDraft() && editingOriginal_ && editingOriginal_->googleEventID
        && !createdByMe(editingOriginal_->createdBy);
}

// Editing

void AgendaMeetingEditor::setDraftTitle(std::string title)
{
    changeDraft([&](MeetingDraft& draft) { draft.title = std::move(title); });
}

void AgendaMeetingEditor::setDraftNote(std::string note)
{
    changeDraft([&](MeetingDraft& draft) { draft.note = std::move(note); });
}

void AgendaMeetingEditor::setDraftStart(Support::Date start)
{
    changeDraft([&](MeetingDraft& draft) { draft.startsAt = start; });
}

void AgendaMeetingEditor::setDraftDuration(std::int64_t minutes)
{
    changeDraft([&](MeetingDraft& draft) { draft.durationMinutes = minutes; });
}

void AgendaMeetingEditor::setDraftCreateMeetLink(bool on)
{
    changeDraft([&](MeetingDraft& draft) { draft.createMeetLink = on; });
}

void AgendaMeetingEditor::selectMeetingType(const std::optional<std::string>& typeID)
{
    const auto preset = defaultAttendees(typeID);
    changeDraft([&](MeetingDraft& draft) {
        draft.meetingTypeID = typeID;
        if (!draft.meetingID) {
            draft.attendees = preset;
        }
    });
}

void AgendaMeetingEditor::selectMeetingTypeID(const QString& typeID)
{
    selectMeetingType(typeID.isEmpty() ? std::nullopt : std::optional(typeID.toStdString()));
}

void AgendaMeetingEditor::startNewMeeting()
{
    draft_ = MeetingDraft { .meetingID = std::nullopt,
        .title = {},
        .meetingTypeID = std::nullopt,
        .startsAt = defaultStart(),
        .attendees = allMemberIDs(),
        .note = {},
        .durationMinutes = 30,
        .createMeetLink = agenda_.googleConnected(),
        .createdBy = agenda_.myUserID() };
    editingOriginal_.reset();
    saving_->reset();
    announce();
}

void AgendaMeetingEditor::editMeeting(const ChannelMeeting& meeting)
{
    editingOriginal_ = meeting;
    std::set<std::string> attendees(meeting.attendees.begin(), meeting.attendees.end());
    attendees.insert(meeting.externalEmails.begin(), meeting.externalEmails.end());
    draft_ = MeetingDraft { .meetingID = meeting.id,
        .title = meeting.title,
        .meetingTypeID = meeting.meetingTypeID,
        .startsAt = AgendaMeetings::parseDate(meeting.startsAt).value_or(agenda_.referenceNow()),
        .attendees = std::move(attendees),
        .note = meeting.note.value_or(std::string()),
        .durationMinutes = meeting.durationMinutes,
        .createMeetLink = meeting.googleEventID.has_value(),
        .createdBy = meeting.createdBy };
    saving_->reset();
    announce();
}

void AgendaMeetingEditor::editMeetingWithID(const QString& meetingID)
{
    const auto id = meetingID.toStdString();
    for (const auto& meeting : agenda_.meetings()) {
        if (meeting.id == id) {
            editMeeting(meeting);
            return;
        }
    }
}

void AgendaMeetingEditor::closeDraft()
{
    draft_.reset();
    editingOriginal_.reset();
    saving_->reset();
    agenda_.contactSearch()->clearQuery();
    announce();
}

// What the sheet reads

QString AgendaMeetingEditor::sheetTitle() const
{
    return isEditingExisting() ? QStringLiteral("Meeting") : QStringLiteral("New meeting");
}

QString AgendaMeetingEditor::draftTitleText() const
{
    return draft_ ? QString::fromStdString(draft_->title) : QString();
}

QString AgendaMeetingEditor::draftNoteText() const
{
    return draft_ ? QString::fromStdString(draft_->note) : QString();
}

QDateTime AgendaMeetingEditor::draftStart() const
{
    const auto start = draft_ ? draft_->startsAt : Support::Date::now();
    const auto zone = QTimeZone(QByteArray::fromStdString(agenda_.calendar().zoneName()));
    return QDateTime::fromMSecsSinceEpoch(
        start.microsecondsSince1970() / 1000, zone.isValid() ? zone : QTimeZone::utc());
}

void AgendaMeetingEditor::setDraftStartTime(const QDateTime& start)
{
    if (start.isValid()) {
        setDraftStart(Support::Date::fromMicrosecondsSince1970(start.toMSecsSinceEpoch() * 1000));
    }
}

QString AgendaMeetingEditor::draftStartText() const
{
    const auto start = draft_ ? draft_->startsAt : Support::Date::now();
    return QString::fromStdString(ZibboCore::EnglishDates::monthDayTime(start, agenda_.calendar()));
}

QString AgendaMeetingEditor::durationLabel() const
{
    return QStringLiteral("%1 min").arg(draftDuration());
}

QString AgendaMeetingEditor::selectedTypeLabel() const
{
    const auto type = selectedMeetingType();
    return type ? QString::fromStdString(editorTypeText(*type)) : QStringLiteral("Choose a type");
}

QString AgendaMeetingEditor::selectedTypeColor() const
{
    const auto type = selectedMeetingType();
    return QString::fromStdString(type ? type->color : std::string("royal"));
}

QString AgendaMeetingEditor::visibilityHint() const
{
    const auto type = selectedMeetingType();
    return type ? QString::fromUtf8(ChannelSettingsCopy::channelVisibilityLabel(type->defaultVisibility)) : QString();
}

QVariantList AgendaMeetingEditor::meetingTypeChoices() const
{
    QVariantList list;
    for (const auto& type : agenda_.meetingTypes()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), QString::fromStdString(type.id));
        entry.insert(QStringLiteral("label"), QString::fromStdString(editorTypeText(type)));
        entry.insert(QStringLiteral("color"), QString::fromStdString(type.color));
        list.append(entry);
    }
    return list;
}

QVariantList AgendaMeetingEditor::durationChoiceList() const
{
    QVariantList list;
    for (const auto minutes : durationChoices) {
        list.append(static_cast<int>(minutes));
    }
    return list;
}

} // namespace CorvelleUI
