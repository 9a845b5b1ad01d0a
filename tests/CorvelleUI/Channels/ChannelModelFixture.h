#pragma once

// A scripted channel service that records its calls, an executor and a main queue the test
// drains by hand, and a realtime feed the test drives: every interleaving is the test's choice.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelTestContexts.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Sleeper.h"

namespace ChannelModelTesting {

using namespace ChannelsKit;

// Spawned work waits until the test runs it.
class ManualExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({ std::move(work), std::make_shared<std::stop_source>() });
        return {};
    }
    bool runNext()
    {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return false;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        item.work(item.stop->get_token());
        return true;
    }
    // Runs the piece spawned last, ahead of the older ones.
    bool runNewest()
    {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return false;
            }
            item = std::move(queue_.back());
            queue_.pop_back();
        }
        item.work(item.stop->get_token());
        return true;
    }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    struct Item {
        Work work;
        std::shared_ptr<std::stop_source> stop;
    };
    mutable std::mutex mutex_;
    std::deque<Item> queue_;
};

// Runs each piece of work on a thread of its own at once, for work that waits for the UI thread
// (the test's, draining the main queue). `settle` returns once every piece has ended and the
// queue is empty.
class ThreadedExecutor final : public Support::Executor {
public:
    ~ThreadedExecutor() override
    {
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    Support::TaskHandle spawn(Work work) override
    {
        ++active_;
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this, work = std::move(work)] {
            work(std::stop_token {});
            --active_;
        });
        return {};
    }
    void settle(Support::ManualMainQueue& mainQueue)
    {
        while (active_ > 0 || mainQueue.pendingCount() > 0) {
            mainQueue.drain();
            std::this_thread::yield();
        }
    }

private:
    std::atomic<int> active_ = 0;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

// Records each requested wait and returns at once as if it had passed, unless the test holds it.
class RecordingSleeper final : public Support::Sleeper {
public:
    bool sleep(Support::Clock::Duration duration, std::stop_token stop) override
    {
        std::lock_guard lock(mutex);
        seconds.push_back(std::chrono::duration<double>(duration).count());
        return !stop.stop_requested();
    }
    std::mutex mutex;
    std::vector<double> seconds;
};

// A feed the test drives: it keeps the callbacks and counts starts and stops.
class DrivenRealtime final : public ChannelRealtime {
public:
    MessageCallback onMessageInsert() const override { return message; }
    void setOnMessageInsert(MessageCallback callback) override { message = std::move(callback); }
    RecordingCallback onRecordingInsert() const override { return recording; }
    void setOnRecordingInsert(RecordingCallback callback) override { recording = std::move(callback); }
    StateCallback connectionState() const override { return state; }
    void setConnectionState(StateCallback callback) override { state = std::move(callback); }
    TaskCallback onTaskChange() const override { return task; }
    void setOnTaskChange(TaskCallback callback) override { task = std::move(callback); }
    void start(std::vector<RealtimeTopic> topics) override
    {
        ++starts;
        lastTopics = std::move(topics);
    }
    void stop() override { ++stops; }

    MessageCallback message;
    RecordingCallback recording;
    StateCallback state;
    TaskCallback task;
    int starts = 0;
    int stops = 0;
    std::vector<RealtimeTopic> lastTopics;
};

// Every operation the models use, answered from the tables below or by a scripted override;
// each call is recorded by name.
class ScriptedService final : public ChannelsService {
public:
    std::vector<std::string> calls;
    std::mutex mutex;

    ChannelsIdentity identity { "token-a", "u-ana", "ana@example.com" };
    std::vector<Channel> channels;
    std::vector<ChannelMember> members;
    std::vector<ChannelMessage> messages;
    std::vector<ChannelTask> tasks;
    std::vector<CallSession> sessions;
    std::optional<DashboardSnapshot> snapshot;
    std::vector<SessionAnalysis> analyses;
    // The ids of each fetchAnalyses request, in order.
    std::vector<TextList> analysisRequests;
    std::vector<ReportKit> kits;
    std::vector<ChannelReport> reports;
    std::vector<ChannelTask> createdTasks;
    // Every patch sent, in order.
    std::vector<TaskPatch> patches;
    double serverNowMs = 0;
    // Each report posted: (kit id, period key, title, body).
    std::vector<std::vector<std::string>> generated;
    std::optional<ChannelSeen> seen;
    std::optional<std::string> markSeenReply;
    std::map<std::string, ProfileLookup> profiles;
    // Names of operations that throw the scripted error.
    std::map<std::string, std::exception_ptr> failures;
    // Replaces the answer of postMessageWithMentions.
    std::function<ChannelMessage(const std::string& content, const TextList& mentions)> post;
    std::function<ChannelMessage(const std::string& content, const std::string& onBehalfOf)> postZibbo;
    int nextID = 1;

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
    std::vector<Channel> listChannels(std::stop_token) override
    {
        record("listChannels");
        return channels;
    }
    Channel createChannel(const std::string& name, std::stop_token) override
    {
        record("createChannel:" + name);
        return Channel { .id = "c-" + name, .ownerID = identity.userID, .name = name };
    }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override
    {
        record("listMembers");
        return members;
    }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string& email, std::stop_token) override
    {
        record("lookupProfileByEmail:" + email);
        const auto found = profiles.find(email);
        return found == profiles.end() ? std::nullopt : std::optional(found->second);
    }
    ChannelMember addMember(const std::string& channelID, const std::string& userID, std::stop_token) override
    {
        record("addMember:" + userID);
        return ChannelMember { .channelID = channelID, .userID = userID };
    }
    ChannelMember addSelfAsOwner(const std::string& channelID, std::stop_token) override
    {
        record("addSelfAsOwner");
        return ChannelMember { .channelID = channelID, .userID = identity.userID, .role = ChannelRole::owner };
    }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override
    {
        record("listMessages");
        std::lock_guard lock(mutex);
        const auto from = messages.size() > 200 ? messages.size() - 200 : 0;
        return { messages.begin() + static_cast<std::ptrdiff_t>(from), messages.end() };
    }
    std::vector<ChannelMessage> listMessagesBefore(const std::string&, const std::string& createdAt,
        const std::string& id, std::int64_t limit, std::stop_token) override
    {
        record("listMessagesBefore");
        std::lock_guard lock(mutex);
        std::vector<ChannelMessage> older;
        for (const auto& message : messages) {
            const auto& at = message.createdAt.value_or("");
            if (at < createdAt || (at == createdAt && message.id < id)) {
                older.push_back(message);
            }
        }
        const auto from = older.size() > static_cast<std::size_t>(limit) ? older.size() - limit : 0;
        return { older.begin() + static_cast<std::ptrdiff_t>(from), older.end() };
    }
    ChannelMessage postMessage(const std::string& channelID, const std::string& content, std::stop_token stop) override
    {
        return postMessageWithMentions(channelID, content, {}, stop);
    }
    ChannelMessage postMessageWithMentions(
        const std::string& channelID, const std::string& content, const TextList& mentions, std::stop_token) override
    {
        record("postMessageWithMentions:" + content);
        if (post) {
            return post(content, mentions);
        }
        return ChannelMessage { .id = "m-posted-" + std::to_string(nextID++),
            .channelID = channelID,
            .userID = identity.userID,
            .content = content,
            .mentions = mentions,
            .createdAt = "2024-05-01T12:00:00Z" };
    }
    ChannelMessage postZibboMessage(const std::string& channelID, const std::string& content,
        const std::string& onBehalfOf, std::stop_token) override
    {
        record("postZibboMessage");
        if (postZibbo) {
            return postZibbo(content, onBehalfOf);
        }
        return ChannelMessage { .id = "m-zibbo-" + std::to_string(nextID++),
            .channelID = channelID,
            .userID = identity.userID,
            .content = content,
            .createdAt = "2024-05-01T12:00:01Z",
            .authorKind = "zibbo",
            .onBehalfOf = onBehalfOf };
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override
    {
        record("listTasks");
        return tasks;
    }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        record("createTask");
        throw ChannelsError::server("not scripted");
    }
    ChannelTask createTaskWithOrigin(const std::string& channelID, const std::string& title, ChannelTaskStatus status,
        std::optional<std::int64_t> weekday, const OptionalText& assigneeID, std::int64_t position,
        const OptionalText& description, const OptionalText& originRecordingID,
        const OptionalText& visibilityRecordingID, const OptionalText& dueDate, std::stop_token) override
    {
        record("createTaskWithOrigin:" + title);
        ChannelTask row { .id = "t-new-" + std::to_string(nextID++),
            .channelID = channelID,
            .title = title,
            .description = description,
            .status = status,
            .assigneeID = assigneeID,
            .weekday = weekday,
            .dueDate = dueDate,
            .position = position,
            .originRecordingID = originRecordingID,
            .visibilityRecordingID = visibilityRecordingID };
        std::lock_guard lock(mutex);
        createdTasks.push_back(row);
        return row;
    }
    void deleteTask(const std::string& taskID, std::stop_token) override
    {
        record("deleteTask:" + taskID);
        std::lock_guard lock(mutex);
        std::erase_if(tasks, [&](const ChannelTask& row) { return row.id == taskID; });
    }
    // The stored row with the patch applied.
    ChannelTask updateTask(const std::string& taskID, const TaskPatch& patch, std::stop_token) override
    {
        record("updateTask:" + taskID);
        std::lock_guard lock(mutex);
        patches.push_back(patch);
        for (auto& row : tasks) {
            if (row.id == taskID) {
                row.title = patch.title.value_or(row.title);
                row.status = patch.status.value_or(row.status);
                if (patch.description) {
                    row.description = patch.description;
                }
                if (patch.assigneeID) {
                    row.assigneeID = patch.assigneeID;
                }
                if (patch.dueDate.kind != ColumnEdit<std::string>::Kind::unchanged) {
                    row.dueDate = patch.dueDate.value;
                }
                if (patch.weekday.kind != ColumnEdit<std::int64_t>::Kind::unchanged) {
                    row.weekday = patch.weekday.value;
                }
                return row;
            }
        }
        throw ChannelsError::server("no such task");
    }
    ChannelSeen markSeen(const std::string& channelID, std::stop_token) override
    {
        record("markSeen");
        return ChannelSeen { .channelID = channelID, .userID = identity.userID, .lastSeenAt = markSeenReply };
    }
    std::optional<ChannelSeen> getSeen(const std::string&, std::stop_token) override
    {
        record("getSeen");
        return seen;
    }
    std::vector<CallSession> listSessions(const std::string&, std::stop_token) override
    {
        record("listSessions");
        std::lock_guard lock(mutex);
        return sessions;
    }
    std::vector<ChannelRecording> listContributions(
        const std::string&, const OptionalText& sessionID, std::stop_token) override
    {
        record("listContributions:" + sessionID.value_or(""));
        return {};
    }
    DashboardSnapshot dashboard(const std::string&, std::stop_token) override
    {
        record("dashboard");
        if (!snapshot) {
            throw ChannelsError::server("no snapshot scripted");
        }
        return *snapshot;
    }
    std::vector<ReportKit> listReportKits(const std::string&, std::stop_token) override
    {
        record("listReportKits");
        return kits;
    }
    double serverNow(std::stop_token) override
    {
        record("serverNow");
        return serverNowMs;
    }
    bool claimReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token) override
    {
        record("claimReportKit:" + kitID + ":" + periodKey);
        return true;
    }
    std::string generateReport(const std::string& kitID, const std::string& periodKey, const std::string&,
        const std::string& title, const std::string& body, std::stop_token) override
    {
        record("generateReport:" + kitID);
        std::lock_guard lock(mutex);
        generated.push_back({ kitID, periodKey, title, body });
        return "r-" + kitID;
    }
    void confirmReportKit(const std::string& kitID, const std::string&, std::stop_token) override
    {
        record("confirmReportKit:" + kitID);
    }
    std::vector<ChannelReport> fetchReports(const std::string&, std::stop_token) override
    {
        record("fetchReports");
        std::lock_guard lock(mutex);
        return reports;
    }
    std::optional<ChannelPage> getPage(const std::string&, std::stop_token) override
    {
        record("getPage");
        return std::nullopt;
    }
    std::vector<SessionAnalysis> fetchAnalyses(const TextList& ids, std::stop_token) override
    {
        record("fetchAnalyses");
        std::lock_guard lock(mutex);
        analysisRequests.push_back(ids);
        return analyses;
    }
};

inline ChannelMessage message(std::string id, std::string userID, std::optional<std::string> createdAt,
    std::vector<std::string> mentions = {}, std::string authorKind = "member", std::string channelID = "c1")
{
    return ChannelMessage { .id = std::move(id),
        .channelID = std::move(channelID),
        .userID = std::move(userID),
        .content = "text",
        .mentions = std::move(mentions),
        .createdAt = std::move(createdAt),
        .authorKind = std::move(authorKind) };
}

struct ModelFixture {
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    std::map<std::string, std::string> settings;
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::shared_ptr<DrivenRealtime>> feeds;
    // The contexts of the tab models a test makes on its own; they outlive the models.
    ChannelTestContexts contexts;

    CorvelleUI::ChannelRuntime runtime() const { return { executor, mainQueue, sleeper }; }
    CorvelleUI::ChannelCallbacks callbacks()
    {
        CorvelleUI::ChannelCallbacks callbacks;
        callbacks.readSetting = [this](const std::string& key) -> std::optional<std::string> {
            const auto found = settings.find(key);
            return found == settings.end() ? std::nullopt : std::optional(found->second);
        };
        callbacks.writeSetting = [this](const std::string& key, const std::string& value) {
            writes.emplace_back(key, value);
            settings[key] = value;
        };
        callbacks.realtimeFactory = [this] {
            feeds.push_back(std::make_shared<DrivenRealtime>());
            return feeds.back();
        };
        return callbacks;
    }
    // Runs every queued piece of work and every posted continuation until nothing is left.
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
    // Runs only the continuations already posted (the work on the executor stays queued).
    void drainMain() { mainQueue->drain(); }
};

} // namespace ChannelModelTesting
