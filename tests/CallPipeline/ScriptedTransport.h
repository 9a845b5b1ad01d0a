#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "VoiceClient/VoiceTransport.h"

namespace CallPipelineTests {

// A transport whose answers the test scripts per operation; every request is recorded. The
// hooks may be called from several threads at once and must synchronise themselves.
class ScriptedTransport final : public VoiceClient::VoiceTransport {
public:
    std::function<std::string(std::span<const std::uint8_t> audio, std::stop_token stop)> onTranscribe
        = [](std::span<const std::uint8_t>, std::stop_token) { return std::string(); };
    std::function<std::string(const std::string& transcript)> onPolish = [](const std::string& text) { return text; };
    std::function<std::string(const std::string& transcript, const std::optional<std::string>& brief)> onSummarize
        = [](const std::string&, const std::optional<std::string>&) { return std::string("The recap."); };
    std::function<std::string(const std::string& summary)> onTitle
        = [](const std::string&) { return std::string("The title"); };

    struct SummaryRequest {
        std::string transcript;
        AppCore::RoutingSignals signals;
        std::optional<std::string> brief;
    };

    std::vector<SummaryRequest> summaryRequests() const
    {
        std::lock_guard lock(mutex_);
        return summaryRequests_;
    }
    std::vector<AppCore::RoutingSignals> transcribeSignals() const
    {
        std::lock_guard lock(mutex_);
        return transcribeSignals_;
    }

    VoiceClient::TranscriptionResult transcribe(
        std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token stop) override
    {
        {
            std::lock_guard lock(mutex_);
            transcribeSignals_.push_back(signals);
        }
        return { onTranscribe(audio, stop), "scripted", 1.0, 0 };
    }
    VoiceClient::EnhancementResult enhance(
        const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals&, std::stop_token) override
    {
        throw std::logic_error("not used by the call pipeline");
    }
    std::string title(const std::string& text, std::stop_token) override { return onTitle(text); }
    std::string summarize(const std::string&, std::stop_token) override
    {
        throw std::logic_error("not used by the call pipeline");
    }
    std::string summarize(const std::string& transcript, const AppCore::RoutingSignals& signals,
        const std::optional<std::string>& brief, std::stop_token) override
    {
        {
            std::lock_guard lock(mutex_);
            summaryRequests_.push_back({ transcript, signals, brief });
        }
        return onSummarize(transcript, brief);
    }
    std::string polish(const std::string& transcript, std::stop_token) override { return onPolish(transcript); }
    std::string enhanceNotes(const std::string&, const AppCore::RoutingSignals&, std::stop_token) override
    {
        throw std::logic_error("not used by the call pipeline");
    }

private:
    mutable std::mutex mutex_;
    std::vector<SummaryRequest> summaryRequests_;
    std::vector<AppCore::RoutingSignals> transcribeSignals_;
};

} // namespace CallPipelineTests
