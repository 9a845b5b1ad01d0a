// Who is in the meeting being edited: the members ticked, the outside addresses and the
// captions over them.

#include "CorvelleUI/Channels/Agenda/AgendaAttendeePicker.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <iterator>

#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "Support/Text.h"

namespace CorvelleUI {

AgendaAttendeePicker::AgendaAttendeePicker(ChannelAgendaViewModel& agenda)
    : agenda_(agenda)
{
    connect(&agenda_, &ChannelAgendaViewModel::changed, this, &AgendaAttendeePicker::changed);
}

bool AgendaAttendeePicker::isAttendee(const QString& id) const
{
    const auto& draft = agenda_.editor()->draft();
    return draft && draft->attendees.contains(id.toStdString());
}

std::vector<std::string> AgendaAttendeePicker::externalEmails() const
{
    std::vector<std::string> emails;
    if (const auto& draft = agenda_.editor()->draft()) {
        std::copy_if(draft->attendees.begin(), draft->attendees.end(), std::back_inserter(emails),
            [](const std::string& entry) { return AgendaMeetings::isExternalEmail(entry); });
    }
    std::sort(emails.begin(), emails.end());
    return emails;
}

bool AgendaAttendeePicker::needsTeammate() const
{
    const auto type = agenda_.editor()->selectedMeetingType();
    if (!type || type->defaultVisibility == "channel") {
        return false;
    }
    const auto all = agenda_.members();
    if (all.empty()) {
        return true;
    }
    const auto me = agenda_.myUserID();
    if (!me) {
        return false;
    }
    return std::all_of(all.begin(), all.end(), [&](const ChannelMemberDisplay& m) { return m.userID == *me; });
}

bool AgendaAttendeePicker::showPickCaption() const
{
    const auto type = agenda_.editor()->selectedMeetingType();
    return type && type->defaultVisibility == "participants" && !needsTeammate();
}

bool AgendaAttendeePicker::showInvite() const
{
    return needsTeammate() && agenda_.isAdmin();
}

void AgendaAttendeePicker::toggle(const std::string& entry)
{
    auto& draft = agenda_.editor()->draft_;
    if (!draft) {
        return;
    }
    if (!draft->attendees.erase(entry)) {
        draft->attendees.insert(entry);
    }
    Q_EMIT agenda_.changed();
}

void AgendaAttendeePicker::addEmail(const std::string& email)
{
    auto& draft = agenda_.editor()->draft_;
    if (!draft || !agenda_.editor()->canEditDraft()) {
        return;
    }
    const auto lowered = Support::Text::lowercased(email);
    for (const auto& entry : draft->attendees) {
        if (Support::Text::lowercased(entry) == lowered) {
            return;
        }
    }
    draft->attendees.insert(email);
    Q_EMIT agenda_.changed();
}

void AgendaAttendeePicker::inviteTeammate()
{
    agenda_.editor()->closeDraft();
    if (agenda_.onInvite) {
        agenda_.onInvite();
    }
}

QVariantList AgendaAttendeePicker::memberChipRows() const
{
    const auto all = agenda_.members();
    const auto& draft = agenda_.editor()->draft();
    QVariantList result;
    for (const auto& row : AgendaLayout::rows(all.size(), 3)) {
        QVariantList chips;
        for (const auto index : row) {
            const auto& member = all[index];
            QVariantMap chip;
            chip.insert(QStringLiteral("userID"), QString::fromStdString(member.userID));
            chip.insert(QStringLiteral("name"),
                QString::fromStdString(ChannelMentions::memberName(member.email, member.userID)));
            chip.insert(QStringLiteral("initials"),
                QString::fromStdString(ChannelMentions::memberInitials(member.email, member.userID)));
            chip.insert(QStringLiteral("selected"), draft && draft->attendees.contains(member.userID));
            chips.append(chip);
        }
        result.append(QVariant(chips));
    }
    return result;
}

QVariantList AgendaAttendeePicker::externalRows() const
{
    const auto emails = externalEmails();
    QVariantList result;
    for (const auto& row : AgendaLayout::rows(emails.size(), 2)) {
        QStringList addresses;
        for (const auto index : row) {
            addresses.append(QString::fromStdString(emails[index]));
        }
        result.append(QVariant(addresses));
    }
    return result;
}

} // namespace CorvelleUI
