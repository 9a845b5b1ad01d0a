#pragma once

// A scripted channel service for the calls tab: its sessions, sides and analysis rows, every
// call it was asked, the claims it took, and a hold on any call so a test can interleave replies.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../ChannelModelFixture.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "Support/Clock.h"

namespace ChannelCallsTesting {

using namespace ChannelsKit;

// Spawned work waits until the test runs it, oldest first or newest first.
class CallsExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    bool runNext() { return run(false); }
    bool runNewest() { return run(true); }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    bool run(bool newest)
    {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return false;
            }
            if (newest) {
                work = std::move(queue_.back());
                queue_.pop_back();
            } else {
                work = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        std::stop_source stop;
        work(stop.get_token());
        return true;
    }
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
};

struct Claim {
    std::string sessionID;
    std::string hash;
    OptionalText summary;
    OptionalText visibility;
    OptionalText subject;
    std::optional<TextList> viewers;

    bool operator==(const Claim&) const = default;
};

class CallsService final : public ChannelsService {
public:
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<CallSession> sessions;
    std::vector<MeetingType> types;
    // Every side of the channel; a session's are those with its id.
    std::vector<ChannelRecording> sides;
    std::vector<SessionAnalysis> analyses;
    std::vector<TextList> analysisRequests;
    std::vector<Claim> claims;
    // What a claim answers; with `storeClaims` a won claim writes the row as a backend does.
    bool claimWins = true;
    bool storeClaims = true;
    std::map<std::string, std::exception_ptr> failures;

    void record(const std::string& name)
    {
        std::exception_ptr failure;
        {
            std::lock_guard lock(mutex);
            calls.push_back(name);
            if (const auto found = failures.find(name); found != failures.end()) {
                failure = found->second;
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    void fail(const std::string& name) { failures[name] = std::make_exception_ptr(ChannelsError::server("scripted")); }
    std::vector<std::string> takeCalls()
    {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    ChannelsIdentity currentIdentity(std::stop_token) override { return { "t", "u-a", "a@example.com" }; }
    std::vector<Channel> listChannels(std::stop_token) override { return {}; }
    Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsError::server("unused"); }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override { throw ChannelsError::server("unused"); }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<CallSession> listSessions(const std::string&, std::stop_token) override
    {
        record("listSessions");
        std::lock_guard lock(mutex);
        return sessions;
    }
    std::optional<CallSession> getSession(const std::string& id, std::stop_token) override
    {
        record("getSession");
        std::lock_guard lock(mutex);
        for (const auto& session : sessions) {
            if (session.id == id) {
                return session;
            }
        }
        return std::nullopt;
    }
    std::vector<MeetingType> listMeetingTypes(const std::string&, std::stop_token) override
    {
        record("listMeetingTypes");
        std::lock_guard lock(mutex);
        return types;
    }
    std::vector<ChannelRecording> listContributions(
        const std::string&, const OptionalText& sessionID, std::stop_token) override
    {
        record("listContributions:" + sessionID.value_or(""));
        std::lock_guard lock(mutex);
        std::vector<ChannelRecording> rows;
        for (const auto& side : sides) {
            if (side.sessionID && (!sessionID || side.sessionID == sessionID)) {
                rows.push_back(side);
            }
        }
        return rows;
    }
    std::vector<SessionAnalysis> fetchAnalyses(const TextList& ids, std::stop_token) override
    {
        if (ids.empty()) {
            return {};
        }
        record("fetchAnalyses");
        std::lock_guard lock(mutex);
        analysisRequests.push_back(ids);
        std::vector<SessionAnalysis> rows;
        for (const auto& row : analyses) {
            if (std::find(ids.begin(), ids.end(), row.sessionID) != ids.end()) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    // With `refuseVisibility` the change is refused and the row kept.
    bool refuseVisibility = false;
    std::vector<std::pair<std::string, TextList>> visibilityChanges;
    void updateAnalysisVisibility(
        const std::string& sessionID, const std::string& visibility, const TextList& viewers, std::stop_token) override
    {
        record("updateAnalysisVisibility");
        std::lock_guard lock(mutex);
        visibilityChanges.emplace_back(visibility, viewers);
        if (refuseVisibility) {
            throw ChannelsError(ChannelsError::Kind::onlyAdmins);
        }
        for (auto& row : analyses) {
            if (row.sessionID == sessionID) {
                row.visibility = visibility;
                row.viewers = viewers;
            }
        }
    }
    std::exception_ptr mergeFailure;
    void mergeSessions(const std::string& from, const std::string& into, std::stop_token) override
    {
        record("mergeSessions:" + from + ":" + into);
        std::lock_guard lock(mutex);
        if (mergeFailure) {
            std::rethrow_exception(mergeFailure);
        }
        std::erase_if(sessions, [&](const auto& session) { return session.id == from; });
        for (auto& side : sides) {
            if (side.sessionID == from) {
                side.sessionID = into;
            }
        }
    }
    bool claimAnalysisEnrich(const std::string& sessionID, const std::string& newHash, const OptionalText& summary,
        const OptionalText& note, const OptionalText& performance, const OptionalText& visibility,
        const OptionalText& subjectID, const std::optional<TextList>& customViewers, std::stop_token) override
    {
        record("claimAnalysisEnrich");
        std::lock_guard lock(mutex);
        claims.push_back({ sessionID, newHash, summary, visibility, subjectID, customViewers });
        if (claimWins && storeClaims) {
            std::erase_if(analyses, [&](const auto& row) { return row.sessionID == sessionID; });
            analyses.push_back(SessionAnalysis { .sessionID = sessionID,
                .summary = summary,
                .note = note,
                .performance = performance,
                .visibility = visibility.value_or("inherit"),
                .enrichHash = newHash,
                .enrichedAt = "2024-05-01T10:00:00Z",
                .updatedAt = "2024-05-01T10:00:00.5Z" });
        }
        return claimWins;
    }
};

// The tab's model over the scripted service, a manual executor and a main queue the test drains;
// the signed-in user is "u-a", a participant of every session unless a test says otherwise.
// Today is the 4th of March 2024, a minute after the analysis the views are seeded with.
struct CallsFixture {
    std::shared_ptr<CallsExecutor> executor = std::make_shared<CallsExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2024-03-04T15:41:00Z"));
    std::shared_ptr<CallsService> service = std::make_shared<CallsService>();
    std::vector<std::pair<WovenTranscript, std::optional<MeetingType>>> enriched;
    std::optional<CorvelleUI::CallEnrichment> enrichReply = CorvelleUI::CallEnrichment { "S", "N", "P" };
    std::map<std::string, std::string> roster { { "u-a", "a" }, { "u-b", "b" } };
    std::optional<std::string> me = std::string("u-a");
    bool admin = false;
    std::vector<std::optional<std::string>> opened;
    ChannelTestContexts contexts;
    std::shared_ptr<CorvelleUI::ChannelCallsViewModel> model;

    explicit CallsFixture(bool withService = true) { build(withService); }

    void build(bool withService = true)
    {
        auto& context = contexts.make(Channel { .id = "c1", .ownerID = "u-a", .name = "Design" },
            withService ? std::shared_ptr<ChannelsService>(service) : nullptr,
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr, clock });
        model = std::make_shared<CorvelleUI::ChannelCallsViewModel>(context,
            [this](const WovenTranscript& weave, const std::optional<MeetingType>& type, std::stop_token) {
                enriched.emplace_back(weave, type);
                return enrichReply;
            },
            std::vector<CallSession> {}, std::vector<MeetingType> {},
            std::map<std::string, std::vector<ChannelRecording>> {});
        model->rosterProvider = [this] { return roster; };
        model->myUserIDProvider = [this] { return me; };
        model->isAdminProvider = [this] { return admin; };
        model->onOpenSessionChanged = [this](const std::optional<std::string>& id) { opened.push_back(id); };
    }
    void settle()
    {
        for (;;) {
            const bool ran = executor->runNext();
            const auto drained = mainQueue->drain();
            if (!ran && drained == 0) {
                return;
            }
        }
    }
    // Runs the next queued piece of work and its continuation only.
    void step()
    {
        executor->runNext();
        mainQueue->drain();
    }
};

inline CallSession callSession(std::string id, std::optional<std::string> typeID = std::nullopt,
    std::vector<std::string> participants = { "u-a", "u-b" }, std::string createdBy = "u-a")
{
    return CallSession { .id = std::move(id),
        .channelID = "c1",
        .meetingTypeID = std::move(typeID),
        .title = "Call",
        .participants = std::move(participants),
        .startedAt = "2024-03-04T15:05:00Z",
        .createdBy = std::move(createdBy) };
}

inline ChannelRecording callSide(std::string id, std::string sharedBy, std::string sessionID, std::string words)
{
    return ChannelRecording { .id = std::move(id),
        .channelID = "c1",
        .sharedBy = std::move(sharedBy),
        .transcript = std::move(words),
        .durationSeconds = 10,
        .sessionID = std::move(sessionID) };
}

} // namespace ChannelCallsTesting
