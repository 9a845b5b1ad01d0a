#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallPipeline/CallProcessor.h"
#include "CallPipeline/GuardedStore.h"
#include "CallPipeline/PCMFixtures.h"
#include "CallPipeline/ScriptedTransport.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

namespace CallPipelineTests {

using Progress = CallPipeline::CallProcessor::Progress;

} // namespace CallPipelineTests

namespace CallPipeline {
inline void PrintTo(const CallProcessor::Progress& value, std::ostream* out)
{
    static const char* names[] = { "transcribing", "failed", "summarizing", "done" };
    *out << names[static_cast<int>(value.kind)] << "(" << value.done << "/" << value.total << " " << value.message
         << ")";
}
} // namespace CallPipeline

namespace CallPipelineTests {

// The largest sample magnitude of a span file: the two tracks are written at different levels so
// that a request says which side it came from.
inline int peakOf(std::span<const std::uint8_t> wav)
{
    int peak = 0;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)))));
    return peak;
}

inline constexpr std::int16_t micLevel = 8000;
inline constexpr std::int16_t systemLevel = 12000;

class CallProcessorTest : public ::testing::Test {
protected:
    TestSupport::ScratchFolder scratch;
    std::filesystem::path calls = scratch.path() / "calls";
    std::shared_ptr<GuardedStore> store = std::make_shared<GuardedStore>();
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::mutex mutex;
    std::vector<std::string> expanderPrompts;
    std::optional<std::string> expanderReply;
    std::optional<AppCore::CallLens> lens;
    std::vector<Progress> progress;

    void SetUp() override
    {
        std::filesystem::create_directories(calls);
        std::filesystem::create_directories(scratch.path() / "home");
        transport->onTranscribe = [](std::span<const std::uint8_t> audio, std::stop_token) {
            return peakOf(audio) >= systemLevel ? std::string("system words") : std::string("mic words");
        };
    }

    std::shared_ptr<CallPipeline::CallProcessor> makeProcessor(
        bool withExpander = true, std::shared_ptr<CallPipeline::CallTrackTranscribing> trackTranscriber = nullptr)
    {
        CallPipeline::CallProcessor::Services services;
        services.store = store;
        services.transport = transport;
        services.trackTranscriber = std::move(trackTranscriber);
        services.languageHint = [] { return std::optional<std::string>("de"); };
        services.lensProvider = [this](const std::string& id) { return lens && lens->id == id ? lens : std::nullopt; };
        if (withExpander)
            services.notesExpander = [this](const std::string& prompt, std::stop_token) {
                std::lock_guard lock(mutex);
                expanderPrompts.push_back(prompt);
                return expanderReply;
            };
        services.executor = executor;
        services.mainQueue = queue;
        services.callsFolder = calls;
        services.costReportHome = scratch.path() / "home";
        return CallPipeline::CallProcessor::make(std::move(services));
    }

    // A call folder whose microphone track speaks twice (at 3 s and 9 s) and whose system track
    // speaks once (at 6 s), 15 s long.
    CallCapture::CallTracks makeCall(const std::string& id, bool speech = true)
    {
        const auto folder = calls / id;
        std::filesystem::create_directories(folder);
        const auto mic
            = speech ? framedTrack(500, { { 100, 120 }, { 300, 330 } }, 480, micLevel) : framedTrack(500, {});
        const auto system = speech ? framedTrack(500, { { 200, 230 } }, 480, systemLevel) : framedTrack(500, {});
        writeFile(folder / "mic.wav", wavFile(mic));
        writeFile(folder / "system.wav", wavFile(system));
        return { folder / "mic.wav", folder / "system.wav", 15.0 };
    }

    CallPipeline::CallProcessor::ProgressHandler collect()
    {
        return [this](const Progress& value) { progress.push_back(value); };
    }

    // Waits for the run, then plays the UI thread.
    std::vector<Progress> finish(const Support::TaskHandle& handle)
    {
        handle.wait();
        queue->drain();
        return std::exchange(progress, {});
    }

    static constexpr const char* woven = "[00:02] You: mic words\n[00:05] Them: system words\n[00:08] You: mic words";
};

} // namespace CallPipelineTests
