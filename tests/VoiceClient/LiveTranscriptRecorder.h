#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "VoiceClient/LiveCallTranscribing.h"

namespace VoiceClientTests {

// What a live transcriber handed its two handlers, in order, as readable lines:
// "final <text> <start>-<end>" per token and "interim <text>".
class LiveTranscriptRecorder {
public:
    void install(VoiceClient::LiveCallTranscribing& transcriber)
    {
        transcriber.setOnFinalTokens([this](const std::vector<VoiceClient::CallToken>& tokens) {
            std::lock_guard lock(mutex_);
            for (const auto& token : tokens)
                lines_.push_back(fmt::format("final {}{} {}-{}", token.text(), token.isFinal() ? "" : " (not final)",
                    token.startMs(), token.endMs()));
            ++finalBatches_;
            changed_.notify_all();
        });
        transcriber.setOnInterim([this](const std::string& text) {
            std::lock_guard lock(mutex_);
            lines_.push_back("interim " + text);
            changed_.notify_all();
        });
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t finalBatches() const
    {
        std::lock_guard lock(mutex_);
        return finalBatches_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::size_t finalBatches_ = 0;
};

} // namespace VoiceClientTests
