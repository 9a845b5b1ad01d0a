#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/Executor.h"
#include "Support/Json.h"
#include "Support/Log.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeConnection.h"

namespace RealtimeFakes {

// An in-memory realtime connection: records what is sent, and hands the test's messages and
// failures to the handlers synchronously on the test's thread.
class FakeConnection final : public VoiceClient::RealtimeConnection {
public:
    explicit FakeConnection(std::string bearer = {})
        : bearer(std::move(bearer))
    {
    }

    MessageHandler onMessage() const override
    {
        std::lock_guard lock(mutex_);
        return onMessage_;
    }
    void setOnMessage(MessageHandler handler) override
    {
        std::lock_guard lock(mutex_);
        onMessage_ = std::move(handler);
    }
    FailureHandler onFailure() const override
    {
        std::lock_guard lock(mutex_);
        return onFailure_;
    }
    void setOnFailure(FailureHandler handler) override
    {
        std::lock_guard lock(mutex_);
        onFailure_ = std::move(handler);
    }
    void start() override
    {
        std::lock_guard lock(mutex_);
        ++starts_;
    }
    void send(std::string message) override
    {
        {
            std::lock_guard lock(mutex_);
            sent_.push_back(std::move(message));
        }
        changed_.notify_all();
    }
    // Waits (bounded) until `count` messages of the type have been sent.
    bool waitForSentType(const std::string& type, std::size_t count = 1)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            std::size_t n = 0;
            for (const auto& message : sent_)
                n += Support::Json::json::parse(message).value("type", "") == type;
            return n >= count;
        });
    }
    // Answered at once while `answersPings` holds, else kept until answerPings().
    void ping(std::function<void()> onAnswer) override
    {
        {
            std::lock_guard lock(mutex_);
            ++pings_;
            if (!answersPings) {
                unanswered_.push_back(std::move(onAnswer));
                return;
            }
        }
        onAnswer();
    }
    void answerPings()
    {
        std::vector<std::function<void()>> answers;
        {
            std::lock_guard lock(mutex_);
            answers = std::exchange(unanswered_, {});
        }
        for (auto& answer : answers)
            answer();
    }
    int pings() const
    {
        std::lock_guard lock(mutex_);
        return pings_;
    }
    void close() override
    {
        std::lock_guard lock(mutex_);
        ++closes_;
    }

    void deliver(const std::string& message)
    {
        if (auto handler = onMessage())
            handler(message);
    }
    void fail(const std::string& reason)
    {
        if (auto handler = onFailure())
            handler(reason);
    }

    std::vector<std::string> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // The "type" of each sent message.
    std::vector<std::string> sentTypes() const
    {
        std::vector<std::string> types;
        for (const auto& message : sent())
            types.push_back(Support::Json::json::parse(message).value("type", ""));
        return types;
    }
    int starts() const
    {
        std::lock_guard lock(mutex_);
        return starts_;
    }
    int closes() const
    {
        std::lock_guard lock(mutex_);
        return closes_;
    }

    const std::string bearer;
    // Whether a ping is answered as soon as it is sent (a live server on a fast network).
    std::atomic<bool> answersPings = true;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    MessageHandler onMessage_;
    FailureHandler onFailure_;
    std::vector<std::string> sent_;
    int starts_ = 0;
    int closes_ = 0;
    int pings_ = 0;
    std::vector<std::function<void()>> unanswered_;
};

// Mints `value` with the given lifetime (none: no expiry) on the clock's date, or nothing.
class FakeAuth final : public VoiceClient::RealtimeAuthProviding {
public:
    std::optional<std::string> directKey() override
    {
        std::lock_guard lock(mutex_);
        return key;
    }
    std::optional<std::string> transcriptionToken(std::stop_token = {}) override
    {
        std::lock_guard lock(mutex_);
        ++tokenRequests;
        return token;
    }
    std::optional<VoiceClient::RealtimeMint> mint(
        VoiceClient::RealtimeMintPurpose purpose, std::stop_token stop = {}) override
    {
        return mint(purpose, VoiceClient::RealtimeMintScope::transcription(), stop);
    }
    std::optional<VoiceClient::RealtimeMint> mint(
        VoiceClient::RealtimeMintPurpose, const VoiceClient::RealtimeMintScope& scope, std::stop_token = {}) override
    {
        std::lock_guard lock(mutex_);
        scopes.push_back(scope);
        if (!mintValue)
            return std::nullopt;
        VoiceClient::RealtimeMint result { *mintValue, std::nullopt };
        if (expiresAt)
            result.expiresAt = *expiresAt;
        return result;
    }
    bool canMint() const override { return minting; }
    void willReconnect() override { }

    std::mutex mutex_;
    std::optional<std::string> key;
    std::optional<std::string> token;
    std::optional<std::string> mintValue = std::string("ek_test");
    std::optional<Support::Date> expiresAt;
    bool minting = true;
    int tokenRequests = 0;
    std::vector<VoiceClient::RealtimeMintScope> scopes;
};

// Work spawned here waits until the test runs it, on the test's thread.
class ManualExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        return {};
    }
    // Runs what is queued now (and what that queues), in order; returns how many ran.
    std::size_t runAll()
    {
        std::size_t ran = 0;
        for (;;) {
            Work next;
            {
                std::lock_guard lock(mutex_);
                if (work_.empty())
                    return ran;
                next = std::move(work_.front());
                work_.pop_front();
            }
            next(std::stop_token {});
            ++ran;
        }
    }

private:
    std::mutex mutex_;
    std::deque<Work> work_;
};

// A log sink that lets a test wait for a line.
class WaitableLog final : public Support::LogSink {
public:
    void write(Support::LogLevel, std::string_view line) override
    {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }
        changed_.notify_all();
    }
    bool waitFor(std::string_view fragment)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto& line : lines_)
                if (line.find(fragment) != std::string::npos)
                    return true;
            return false;
        });
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(std::string_view fragment)
    {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_)
            if (line.find(fragment) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// Installs a WaitableLog for the scope.
class ScopedWaitableLog {
public:
    ScopedWaitableLog() { Support::Log::setSink(sink); }
    ~ScopedWaitableLog() { Support::Log::setSink(nullptr); }
    WaitableLog* operator->() { return sink.get(); }
    std::shared_ptr<WaitableLog> sink = std::make_shared<WaitableLog>();
};

inline const std::string sessionCreated = R"({"type":"session.created"})";
inline const std::string sessionUpdated = R"({"type":"session.updated"})";

inline std::string committed(const std::string& item)
{
    return R"({"type":"input_audio_buffer.committed","item_id":")" + item + "\"}";
}
inline std::string delta(const std::string& item, const std::string& text)
{
    return Support::Json::compact(
        { { "type", "conversation.item.input_audio_transcription.delta" }, { "item_id", item }, { "delta", text } });
}
inline std::string completed(const std::string& item, const std::string& text)
{
    return Support::Json::compact({ { "type", "conversation.item.input_audio_transcription.completed" },
        { "item_id", item }, { "transcript", text } });
}
inline std::string serverError(const std::string& message)
{
    return Support::Json::compact({ { "type", "error" }, { "error", { { "message", message } } } });
}

} // namespace RealtimeFakes
