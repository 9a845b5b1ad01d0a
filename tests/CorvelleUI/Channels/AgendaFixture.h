#pragma once

// The agenda's model over a service that keeps meeting rows and records every call, calendar
// and contacts closures that count theirs, a hand-run executor and main queue, and named zones.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChannelModelFixture.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "Support/Date.h"
#include "Support/MainQueue.h"

namespace AgendaTesting {

using namespace ChannelsKit;

inline Support::Date at(const char* iso)
{
    return *Support::Date::parseIso8601(iso);
}

class MeetingsService final : public ChannelsService {
public:
    std::mutex mutex;
    std::vector<std::string> calls;
    ChannelsIdentity identity { "token-a", "u-ana", "ana@example.com" };
    std::vector<MeetingType> types;
    std::vector<ChannelMeeting> rows;
    std::vector<std::pair<std::string, MeetingPatch>> patches;
    std::vector<std::pair<std::string, std::string>> weekBounds;
    // Operations that fail their next so many calls.
    std::map<std::string, int> failures;
    int nextID = 1;

    void record(const std::string& name)
    {
        std::lock_guard lock(mutex);
        calls.push_back(name);
        if (auto found = failures.find(name); found != failures.end() && found->second > 0) {
            --found->second;
            throw ChannelsError(ChannelsError::Kind::network);
        }
    }
    std::vector<std::string> takeCalls()
    {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    ChannelsIdentity currentIdentity(std::stop_token) override
    {
        record("currentIdentity");
        return identity;
    }
    std::vector<MeetingType> listMeetingTypes(const std::string&, std::stop_token) override
    {
        record("listMeetingTypes");
        return types;
    }
    std::vector<ChannelMeeting> listMeetings(
        const std::string&, const std::string& from, const std::string& to, std::stop_token) override
    {
        record("listMeetings");
        std::lock_guard lock(mutex);
        weekBounds.emplace_back(from, to);
        const auto lower = Support::Date::parseIso8601(from);
        const auto upper = Support::Date::parseIso8601(to);
        std::vector<ChannelMeeting> found;
        for (const auto& row : rows) {
            const auto start = Support::Date::parseIso8601(row.startsAt);
            if (start && lower && upper && *start >= *lower && *start < *upper) {
                found.push_back(row);
            }
        }
        return found;
    }
    ChannelMeeting createMeeting(const std::string& channelID, const std::string& title, const std::string& startsAt,
        const OptionalText& meetingTypeID, const TextList& attendees, const TextList& externalEmails,
        const OptionalText& note, std::int64_t durationMinutes, std::stop_token) override
    {
        record("createMeeting");
        std::lock_guard lock(mutex);
        ChannelMeeting row { .id = "mt-" + std::to_string(nextID++),
            .channelID = channelID,
            .title = title,
            .startsAt = startsAt,
            .meetingTypeID = meetingTypeID,
            .attendees = attendees,
            .externalEmails = externalEmails,
            .note = note,
            .durationMinutes = durationMinutes,
            .createdBy = identity.userID };
        rows.push_back(row);
        return row;
    }
    ChannelMeeting updateMeeting(const std::string& meetingID, const MeetingPatch& patch, std::stop_token) override
    {
        record("updateMeeting");
        std::lock_guard lock(mutex);
        patches.emplace_back(meetingID, patch);
        for (auto& row : rows) {
            if (row.id == meetingID) {
                row.title = patch.title.value_or(row.title);
                row.startsAt = patch.startsAt.value_or(row.startsAt);
                if (patch.googleEventID) {
                    row.googleEventID = patch.googleEventID;
                    row.googleMeetURL = patch.googleMeetURL;
                }
                row.syncStatus = patch.syncStatus.value_or(row.syncStatus);
                return row;
            }
        }
        throw ChannelsError::server("no such meeting");
    }
    void deleteMeeting(const std::string& meetingID, std::stop_token) override
    {
        record("deleteMeeting");
        std::lock_guard lock(mutex);
        std::erase_if(rows, [&](const ChannelMeeting& row) { return row.id == meetingID; });
    }

    // Not used by the agenda.
    std::vector<Channel> listChannels(std::stop_token) override { return {}; }
    Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsError::server("no"); }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override { throw ChannelsError::server("no"); }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
};

// The calendar and the address book, counting what they are asked.
struct CountingGoogle {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<CorvelleUI::AgendaCalendarEvent> created;
    std::vector<std::pair<std::string, CorvelleUI::AgendaCalendarEvent>> updated;
    bool failCreate = false;
    bool failUpdate = false;
    bool failCancel = false;
    int failContacts = 0;
    std::vector<CorvelleUI::AgendaContact> book;
    std::size_t pageSize = 100;

    void note(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }

    CorvelleUI::AgendaCalendarScheduling scheduler(const std::shared_ptr<CountingGoogle>& self)
    {
        return {
            .createEvent =
                [self](const CorvelleUI::AgendaCalendarEvent& event, std::stop_token) {
                    self->note("createEvent");
                    std::lock_guard lock(self->mutex);
                    if (self->failCreate) {
                        throw std::runtime_error("calendar down");
                    }
                    self->created.push_back(event);
                    return std::pair<std::string, std::optional<std::string>>(
                        "ev-" + event.requestID, "https://meet.google.com/" + event.requestID);
                },
            .updateEvent =
                [self](const std::string& eventID, const CorvelleUI::AgendaCalendarEvent& event, std::stop_token) {
                    self->note("updateEvent:" + eventID);
                    std::lock_guard lock(self->mutex);
                    if (self->failUpdate) {
                        throw std::runtime_error("calendar down");
                    }
                    self->updated.emplace_back(eventID, event);
                },
            .cancelEvent =
                [self](const std::string& eventID, std::stop_token) {
                    self->note("cancelEvent:" + eventID);
                    if (self->failCancel) {
                        throw std::runtime_error("calendar down");
                    }
                },
        };
    }

    CorvelleUI::AgendaContactsProviding contacts(const std::shared_ptr<CountingGoogle>& self)
    {
        return { .loadContacts = [self](const std::optional<std::string>& token, std::stop_token) {
            self->note("loadContacts:" + token.value_or("first"));
            std::lock_guard lock(self->mutex);
            if (self->failContacts > 0) {
                --self->failContacts;
                throw std::runtime_error("contacts down");
            }
            const std::size_t shown = token ? std::stoul(*token) : self->pageSize;
            const auto end = std::min(shown, self->book.size());
            auto list = std::make_shared<const std::vector<CorvelleUI::AgendaContact>>(
                self->book.begin(), self->book.begin() + static_cast<std::ptrdiff_t>(end));
            std::optional<std::string> next;
            if (end < self->book.size()) {
                next = std::to_string(end + self->pageSize);
            }
            return std::pair(CorvelleUI::AgendaContactsProviding::Contacts(list), next);
        } };
    }
};

struct AgendaFixture {
    std::shared_ptr<MeetingsService> service = std::make_shared<MeetingsService>();
    std::shared_ptr<ChannelModelTesting::ManualExecutor> executor
        = std::make_shared<ChannelModelTesting::ManualExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<CountingGoogle> google = std::make_shared<CountingGoogle>();
    ChannelTestContexts contexts;
    std::shared_ptr<CorvelleUI::ChannelAgendaViewModel> agenda;

    struct Options {
        const char* zone = "UTC";
        const char* now = "2026-12-16T14:20:00Z";
        bool withIdentity = true;
        bool googleConnected = true;
        bool withScheduler = true;
        bool isAdmin = false;
        std::vector<CorvelleUI::ChannelMemberDisplay> members {
            { "u-ana", "ana@example.com", "owner" },
            { "u-ben", "ben@example.com", "member" },
        };
        std::vector<CorvelleUI::AgendaContact> seededContacts;
    };

    explicit AgendaFixture(Options options) { make(std::move(options)); }
    AgendaFixture()
        : AgendaFixture(Options {})
    {
    }

    void make(Options options)
    {
        std::optional<ChannelsIdentity> identity;
        if (options.withIdentity) {
            identity = service->identity;
        }
        CorvelleUI::ChannelAgendaViewModel::Seeds seeds;
        seeds.members = options.members;
        seeds.isAdmin = options.isAdmin;
        seeds.googleConnected = options.googleConnected;
        seeds.contacts = options.seededContacts;
        auto& context = contexts.make(Channel { .id = "c-design", .name = "design" }, service,
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr, nullptr }, identity);
        agenda = std::make_shared<CorvelleUI::ChannelAgendaViewModel>(
            context, at(options.now), Support::Calendar::named(options.zone), std::move(seeds));
        if (options.withScheduler) {
            agenda->scheduler = google->scheduler(google);
        }
        agenda->contactsProvider = google->contacts(google);
    }

    // Runs every piece of work and every answer until nothing is left.
    void settle()
    {
        while (executor->runNext() || mainQueue->drain() > 0) { }
    }
    void loaded()
    {
        agenda->load();
        settle();
        service->takeCalls();
    }
};

} // namespace AgendaTesting
