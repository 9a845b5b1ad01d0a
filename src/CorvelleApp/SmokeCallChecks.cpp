#include "CorvelleApp/SmokeCallChecks.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>

#include "CallCapture/RadarPolicy.h"
#include "CallCapture/WAVTrackWriter.h"
#include "CallPipeline/CallProcessor.h"
#include "CorvelleApp/SmokeHarness.h"
#include "DictationCore/RecordShortcutPolicy.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Uuid.h"
#include "VoiceClient/VoiceTransport.h"

namespace CorvelleApp {

namespace {

class SmokeFailingTransport final : public VoiceClient::VoiceTransport {
public:
    VoiceClient::TranscriptionResult transcribe(
        std::span<const std::uint8_t>, const AppCore::RoutingSignals&, std::stop_token) override
    {
        throw VoiceClient::VoiceTransportError::network("smoke: forced transcribe failure");
    }
    VoiceClient::EnhancementResult enhance(
        const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals&, std::stop_token) override
    {
        throw VoiceClient::VoiceTransportError::network("unused");
    }
    std::string title(const std::string&, std::stop_token) override { return "unused"; }
    std::string summarize(const std::string&, std::stop_token) override { return "unused"; }
    std::string summarize(
        const std::string&, const AppCore::RoutingSignals&, const std::optional<std::string>&, std::stop_token) override
    {
        return "unused";
    }
    std::string polish(const std::string& transcript, std::stop_token) override { return transcript; }
    std::string enhanceNotes(const std::string& notes, const AppCore::RoutingSignals&, std::stop_token) override
    {
        return notes;
    }
};

struct SmokeCallFixture {
    CallCapture::CallTracks tracks;
    std::filesystem::path folder;
};

std::optional<SmokeCallFixture> writeSmokeCallFixture(
    const std::filesystem::path& root, const std::string& name, const std::string& mic, const std::string& system)
{
    const auto folder = root / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::nullopt;
    try {
        CallCapture::WAVTrackWriter micWriter(folder / "mic.wav", 16000);
        CallCapture::WAVTrackWriter systemWriter(folder / "system.wav", 16000);
        micWriter.append(std::span(reinterpret_cast<const std::uint8_t*>(mic.data()), mic.size()));
        systemWriter.append(std::span(reinterpret_cast<const std::uint8_t*>(system.data()), system.size()));
        const auto micSeconds = micWriter.close().seconds;
        const auto systemSeconds = systemWriter.close().seconds;
        return SmokeCallFixture {
            { folder / "mic.wav", folder / "system.wav", std::max(micSeconds, systemSeconds) },
            folder,
        };
    } catch (const std::exception&) {
        // No fixture: the call check reports it as failed.
        return std::nullopt;
    }
}

std::optional<AppCore::Recording> rowOf(Store::MemoryStore& store, const std::string& id)
{
    try {
        for (auto& recording : store.allRecordings())
            if (recording.id == id)
                return recording;
    } catch (...) {
        // An unreadable store reads as no recording, which the check reports.
    }
    return std::nullopt;
}

void processCall(const std::shared_ptr<Store::MemoryStore>& store,
    std::shared_ptr<VoiceClient::VoiceTransport> transport, const std::filesystem::path& callsFolder,
    const std::string& callID, const CallCapture::CallTracks& tracks)
{
    CallPipeline::CallProcessor::Services services;
    services.store = store;
    services.transport = std::move(transport);
    services.languageHint = [] { return std::optional<std::string>(); };
    services.lensProvider = [](const std::string&) { return std::optional<AppCore::CallLens>(); };
    services.executor = std::make_shared<Support::ThreadPoolExecutor>();
    services.mainQueue = std::make_shared<Support::ManualMainQueue>();
    services.callsFolder = callsFolder;
    auto processor = CallPipeline::CallProcessor::make(std::move(services));
    processor->process(callID, tracks, std::nullopt, std::nullopt, nullptr).wait();
}

// The scratch calls folder, removed when the checks end however they end.
struct ScratchCalls {
    std::filesystem::path folder;
    ScratchCalls()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
        folder = base / "corvelle-smoke-calls" / Support::newUuidString();
    }
    ~ScratchCalls()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

std::string actionName(DictationCore::RecordShortcutPolicy::Action action)
{
    using Action = DictationCore::RecordShortcutPolicy::Action;
    switch (action) {
    case Action::showConfirm:
        return "showConfirm";
    case Action::confirmStart:
        return "confirmStart";
    case Action::showStopConfirm:
        return "showStopConfirm";
    case Action::confirmStop:
        return "confirmStop";
    }
    return "?";
}

} // namespace

std::shared_ptr<VoiceClient::VoiceTransport> makeSmokeFailingTransport()
{
    return std::make_shared<SmokeFailingTransport>();
}

bool runSmokeCallChecks(
    const std::function<void(const std::string&)>& print, std::shared_ptr<VoiceClient::VoiceTransport> happyTransport)
{
    ScratchCalls scratch;
    const auto store = std::make_shared<Store::MemoryStore>();

    const auto happy = writeSmokeCallFixture(scratch.folder, "smoke-happy",
        smokeSilence(1) + smokeTone(1, 0.3) + smokeSilence(4) + smokeTone(5, 0.3) + smokeSilence(1),
        smokeSilence(1) + smokeTone(2, 0.3) + smokeSilence(1));
    if (!happy) {
        print("  \u2717 happy fixture write failed");
        return false;
    }
    processCall(store, std::move(happyTransport), scratch.folder, "smoke-happy", happy->tracks);
    const auto recapped = rowOf(*store, "smoke-happy");
    if (!recapped) {
        print("  \u2717 call pipeline saved no row");
        return false;
    }
    std::error_code error;
    if (recapped->kind != AppCore::Recording::Kind::call || recapped->transcript.find("You:") == std::string::npos
        || !recapped->summary || recapped->audioRef || std::filesystem::exists(happy->folder, error)) {
        print("  \u2717 call pipeline did not finalize the recap");
        return false;
    }
    print("  \u2713 call pipeline saved a recapped call");

    const auto failing = writeSmokeCallFixture(
        scratch.folder, "smoke-fail", smokeSilence(1) + smokeTone(2, 0.3) + smokeSilence(1), smokeSilence(3));
    if (!failing) {
        print("  \u2717 fail fixture write failed");
        return false;
    }
    processCall(store, makeSmokeFailingTransport(), scratch.folder, "smoke-fail", failing->tracks);
    const auto kept = rowOf(*store, "smoke-fail");
    if (!kept) {
        print("  \u2717 failed call saved no row");
        return false;
    }
    if (kept->audioRef != failing->folder.string() || !CallPipeline::CallProcessor::needsProcessing(*kept)
        || !std::filesystem::exists(failing->folder, error)) {
        print("  \u2717 failed call did not keep its audio");
        return false;
    }
    print("  \u2713 failed call kept its audio for retry");

    CallCapture::RadarPolicy policy(15.0);
    CallCapture::AudioProcessInfo discord;
    discord.objectID = 1;
    discord.bundleID = "com.hnc.Discord";
    discord.micActive = true;
    const CallCapture::RadarPrefs prefs { .enabled = true, .mutedBundleIDs = {}, .isRecording = false };
    int prompts = 0;
    for (int second = 0; second < 6; ++second) {
        const auto decision = policy.tick({ discord }, Support::Date::fromSecondsSince2001(second), prefs);
        if (std::holds_alternative<CallCapture::RadarPolicy::ShowPrompt>(decision))
            ++prompts;
    }
    if (prompts != 1) {
        print("  \u2717 call radar prompted " + std::to_string(prompts) + " times (expected 1)");
        return false;
    }
    print("  \u2713 call radar prompts once per call");

    using Policy = DictationCore::RecordShortcutPolicy;
    const std::vector<Policy::AppState> states { Policy::AppState::idle, Policy::AppState::confirmShowing,
        Policy::AppState::recording, Policy::AppState::stopConfirmShowing };
    const std::vector<Policy::Action> expected { Policy::Action::showConfirm, Policy::Action::confirmStart,
        Policy::Action::showStopConfirm, Policy::Action::confirmStop };
    std::vector<Policy::Action> mapped;
    for (const auto state : states)
        mapped.push_back(Policy::action(state));
    if (mapped != expected) {
        std::string list = "[";
        for (std::size_t i = 0; i < mapped.size(); ++i)
            list += (i ? ", " : "") + actionName(mapped[i]);
        print("  \u2717 record gesture policy cycle wrong: " + list + "]");
        return false;
    }
    print("  \u2713 record gesture cycles confirm\u2192record\u2192confirm\u2192stop");
    return true;
}

} // namespace CorvelleApp
