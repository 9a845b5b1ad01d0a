#pragma once

// What the agenda's views are tested with: agenda models seeded with the week's meetings, types,
// members and contacts the test lists, over a service that keeps meeting rows and records calls.
#include <memory>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "Channels/AgendaFixture.h"
#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "EventLoopQueue.h"
#include "Support/Executor.h"

class AgendaViewFixtures : public QObject {
    Q_OBJECT

public:
    // Options: zone, now (ISO), admin, google, identity (false for none), members [[id, email,
    // role]], types [{id, name, emoji, color, visibility}], meetings [{id, title, startsAt, type,
    // attendees, externalEmails, meetURL, eventID, createdBy}], pending [ids], contacts
    // [[name, email]], token.
    Q_INVOKABLE QObject* makeAgenda(const QVariantMap& options)
    {
        using namespace ChannelsKit;
        service_ = std::make_shared<AgendaTesting::MeetingsService>();
        CorvelleUI::ChannelAgendaViewModel::Seeds seeds;
        seeds.isAdmin = options.value(QStringLiteral("admin")).toBool();
        seeds.googleConnected = options.value(QStringLiteral("google"), true).toBool();
        for (const auto& entry : options.value(QStringLiteral("members")).toList()) {
            const auto fields = entry.toStringList();
            std::optional<std::string> email;
            if (fields.value(1) != QString()) {
                email = fields.value(1).toStdString();
            }
            seeds.members.push_back(
                { fields.value(0).toStdString(), email, fields.value(2, QStringLiteral("member")).toStdString() });
        }
        for (const auto& entry : options.value(QStringLiteral("types")).toList()) {
            const auto map = entry.toMap();
            MeetingType type { .id = text(map, "id"), .name = text(map, "name") };
            if (map.contains(QStringLiteral("emoji"))) {
                type.emoji = text(map, "emoji");
            }
            type.color = map.value(QStringLiteral("color"), QStringLiteral("royal")).toString().toStdString();
            type.defaultVisibility
                = map.value(QStringLiteral("visibility"), QStringLiteral("channel")).toString().toStdString();
            seeds.meetingTypes.push_back(type);
        }
        for (const auto& entry : options.value(QStringLiteral("meetings")).toList()) {
            const auto map = entry.toMap();
            ChannelMeeting meeting { .id = text(map, "id"),
                .channelID = "c-design",
                .title = text(map, "title"),
                .startsAt = text(map, "startsAt") };
            if (map.contains(QStringLiteral("type"))) {
                meeting.meetingTypeID = text(map, "type");
            }
            for (const auto& id : map.value(QStringLiteral("attendees")).toStringList()) {
                meeting.attendees.push_back(id.toStdString());
            }
            for (const auto& email : map.value(QStringLiteral("externalEmails")).toStringList()) {
                meeting.externalEmails.push_back(email.toStdString());
            }
            if (map.contains(QStringLiteral("meetURL"))) {
                meeting.googleMeetURL = text(map, "meetURL");
            }
            if (map.contains(QStringLiteral("eventID"))) {
                meeting.googleEventID = text(map, "eventID");
            }
            meeting.createdBy
                = map.value(QStringLiteral("createdBy"), QStringLiteral("u-ana")).toString().toStdString();
            seeds.meetings.push_back(meeting);
        }
        service_->rows = seeds.meetings;
        service_->types = seeds.meetingTypes;
        for (const auto& id : options.value(QStringLiteral("pending")).toStringList()) {
            seeds.pendingSyncIDs.insert(id.toStdString());
        }
        for (const auto& entry : options.value(QStringLiteral("contacts")).toList()) {
            const auto fields = entry.toStringList();
            std::optional<std::string> name;
            if (!fields.value(0).isEmpty()) {
                name = fields.value(0).toStdString();
            }
            seeds.contacts.push_back({ name, fields.value(1).toStdString() });
        }
        if (options.contains(QStringLiteral("token"))) {
            seeds.contactsPageToken = text(options, "token");
        }
        std::optional<ChannelsIdentity> identity;
        if (options.value(QStringLiteral("identity"), true).toBool()) {
            identity = service_->identity;
        }
        const auto zone = options.value(QStringLiteral("zone"), QStringLiteral("UTC")).toString().toStdString();
        const auto now = options.value(QStringLiteral("now"), QStringLiteral("2026-12-16T14:20:00Z")).toString();
        auto& context = contexts_.make(Channel { .id = "c-design", .name = "design" }, service_,
            CorvelleUI::ChannelRuntime { executor_, mainQueue_, nullptr, nullptr }, identity);
        auto agenda = std::make_shared<CorvelleUI::ChannelAgendaViewModel>(context,
            *Support::Date::parseIso8601(now.toStdString()), Support::Calendar::named(zone), std::move(seeds));
        QQmlEngine::setObjectOwnership(agenda.get(), QQmlEngine::CppOwnership);
        agendas_.push_back(agenda);
        return agenda.get();
    }
    // The service's calls so far, oldest first.
    Q_INVOKABLE QStringList calls() const
    {
        QStringList list;
        if (service_) {
            std::lock_guard lock(service_->mutex);
            for (const auto& call : service_->calls) {
                list.append(QString::fromStdString(call));
            }
        }
        return list;
    }
    // The service's next `count` calls of `operation` fail as a network failure.
    Q_INVOKABLE void fail(const QString& operation, int count)
    {
        if (service_) {
            std::lock_guard lock(service_->mutex);
            service_->failures[operation.toStdString()] = count;
        }
    }
    Q_INVOKABLE void reset()
    {
        agendas_.clear();
        service_.reset();
    }

private:
    static std::string text(const QVariantMap& map, const char* key)
    {
        return map.value(QString::fromLatin1(key)).toString().toStdString();
    }

    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<EventLoopQueue> mainQueue_ = std::make_shared<EventLoopQueue>();
    std::shared_ptr<AgendaTesting::MeetingsService> service_;
    ChannelTestContexts contexts_;
    std::vector<std::shared_ptr<CorvelleUI::ChannelAgendaViewModel>> agendas_;
};
