#include "SoakFakes.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "CaptureKit/WAV.h"
#include "Support/Http.h"
#include "VoiceClient/VoiceTransportError.h"

namespace Soak {

namespace {

using namespace std::chrono_literals;

// The deadlines the real parts give up at: the stream's final text, an upload, an enhancement.
constexpr auto streamFinishTimeout = 1200ms;
constexpr auto uploadTimeout = 60s;
constexpr auto enhanceTimeout = 30s;
constexpr const char* appPrefix = "com.soak.app";

struct CodedError {
    const char* name;
    int code;
};

constexpr CodedError codedErrors[] = {
    { "unknown", Support::HttpErrorCode::unknown },
    { "cancelled", Support::HttpErrorCode::cancelled },
    { "badURL", Support::HttpErrorCode::badURL },
    { "timedOut", Support::HttpErrorCode::timedOut },
    { "unsupportedURL", Support::HttpErrorCode::unsupportedURL },
    { "cannotFindHost", Support::HttpErrorCode::cannotFindHost },
    { "cannotConnectToHost", Support::HttpErrorCode::cannotConnectToHost },
    { "networkConnectionLost", Support::HttpErrorCode::networkConnectionLost },
    { "httpTooManyRedirects", Support::HttpErrorCode::httpTooManyRedirects },
    { "notConnectedToInternet", Support::HttpErrorCode::notConnectedToInternet },
    { "badServerResponse", Support::HttpErrorCode::badServerResponse },
    { "secureConnectionFailed", Support::HttpErrorCode::secureConnectionFailed },
};
constexpr int codedCount = static_cast<int>(std::size(codedErrors));
constexpr int statuses[] = { 400, 401, 403, 413, 429, 500, 502, 503 };
constexpr int statusCount = static_cast<int>(std::size(statuses));

// The take whose enhancement streams on this thread: the progressive engine types on the thread
// that feeds it.
thread_local int typingTake = 0;

void stallThenTimeOut(Support::Sleeper& sleeper, Support::Clock::Duration timeout, std::stop_token stop)
{
    sleeper.sleep(timeout, stop);
    throw VoiceClient::VoiceTransportError::network("The request timed out.", Support::HttpErrorCode::timedOut);
}

[[noreturn]] void dropConnection()
{
    throw VoiceClient::VoiceTransportError::network(
        "The network connection was lost.", Support::HttpErrorCode::networkConnectionLost);
}

} // namespace

std::string_view toString(Fault fault)
{
    switch (fault) {
    case Fault::none:
        return "none";
    case Fault::uploadError:
        return "upload error";
    case Fault::enhanceError:
        return "enhance error";
    case Fault::streamDropped:
        return "stream dropped";
    case Fault::streamDroppedThenUploadError:
        return "stream dropped, upload error";
    case Fault::streamEmpty:
        return "stream empty";
    case Fault::streamStall:
        return "stream stall";
    case Fault::uploadStall:
        return "upload stall";
    case Fault::enhanceStall:
        return "enhance stall";
    case Fault::socketDropped:
        return "socket dropped";
    case Fault::socketStall:
        return "socket stall";
    case Fault::edgeDropped:
        return "edge dropped";
    case Fault::edgeStall:
        return "edge stall";
    case Fault::inserterPasteFailed:
        return "paste failed";
    case Fault::inserterNotepad:
        return "no field (notepad)";
    case Fault::inserterUnconfirmed:
        return "typed unconfirmed";
    case Fault::inserterLateFailure:
        return "late paste failure";
    case Fault::focusMovesWhileTyping:
        return "focus moves while typing";
    case Fault::focusMovesBeforeTyping:
        return "focus moves before typing";
    case Fault::focusMovesMidTake:
        return "focus moves mid-take";
    case Fault::pressDuringDelivery:
        return "press during delivery";
    case Fault::pressDuringTyping:
        return "press during typing";
    case Fault::pressDuringTranscription:
        return "press during transcription";
    case Fault::micLost:
        return "microphone lost";
    case Fault::micLostMidTake:
        return "microphone lost mid-take";
    case Fault::storeBusy:
        return "store busy";
    case Fault::storeBusyPastTimeout:
        return "store busy past timeout";
    case Fault::emptyTranscript:
        return "empty transcript";
    case Fault::crashAfterRelease:
        return "crash after release";
    case Fault::shortTap:
        return "short tap";
    }
    return "?";
}

bool emptyByRules(Fault fault)
{
    return fault == Fault::micLost || fault == Fault::micLostMidTake || fault == Fault::emptyTranscript
        || fault == Fault::shortTap;
}

bool pressesDuringTake(Fault fault)
{
    return fault == Fault::pressDuringDelivery || fault == Fault::pressDuringTyping
        || fault == Fault::pressDuringTranscription;
}

std::vector<std::string> transportErrorNames()
{
    std::vector<std::string> names;
    for (const auto& coded : codedErrors) {
        names.emplace_back(coded.name);
    }
    for (int status : statuses) {
        names.push_back("HTTP " + std::to_string(status));
    }
    names.emplace_back("decoding");
    names.emplace_back("notConfigured");
    names.emplace_back("quotaExceeded");
    names.emplace_back("httpError");
    return names;
}

void throwTransportError(int index)
{
    const int count = static_cast<int>(transportErrorNames().size());
    index = ((index % count) + count) % count;
    if (index < codedCount) {
        throw VoiceClient::VoiceTransportError::network(
            Support::HttpError::describe(codedErrors[index].code), codedErrors[index].code);
    }
    index -= codedCount;
    if (index < statusCount) {
        throw *VoiceClient::VoiceTransportError::forStatus(statuses[index]);
    }
    index -= statusCount;
    switch (index) {
    case 0:
        throw VoiceClient::VoiceTransportError::decoding(std::string(VoiceClient::DecodingMessage::transcription));
    case 1:
        throw VoiceClient::VoiceTransportError::notConfigured();
    case 2:
        throw VoiceClient::VoiceTransportError::quotaExceeded();
    default:
        // What the HTTP layer itself throws, should it reach the caller unwrapped.
        throw Support::HttpError(Support::HttpErrorCode::cannotConnectToHost);
    }
}

std::string appOf(int take)
{
    return appPrefix + std::to_string(take);
}

std::optional<int> takeOfApp(const std::optional<std::string>& app)
{
    const std::string prefix = appPrefix;
    if (!app || app->rfind(prefix, 0) != 0 || app->size() == prefix.size()) {
        return std::nullopt;
    }
    return std::stoi(app->substr(prefix.size()));
}

std::optional<int> takeOfText(std::string_view text)
{
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
        if (std::tolower(static_cast<unsigned char>(text[at])) == 'z' && text[at + 1] == 'q'
            && std::isdigit(static_cast<unsigned char>(text[at + 2]))) {
            int take = 0;
            for (std::size_t i = at + 2; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
                take = take * 10 + (text[i] - '0');
            }
            return take;
        }
    }
    return std::nullopt;
}

std::string spokenText(const Plan& plan)
{
    const std::string marker = "zq" + std::to_string(plan.take);
    if (plan.fillerWords) {
        return marker
            + " so um the plan for today is, uh, that we write the soak, and then, um, we run it, and, like, "
              "we read the table, and then we, uh, mend whatever it finds "
            + marker;
    }
    return marker + " the plan for today is that we write the soak and then we run it and read the table " + marker;
}

std::string enhancedText(const Plan& plan)
{
    const std::string marker = "zq" + std::to_string(plan.take);
    return "Zq" + std::to_string(plan.take)
        + " so the plan for today is that we write the soak, and then we run it, and we read the table, and then "
          "we mend whatever it finds "
        + marker + ".";
}

std::vector<std::string> enhancedPieces(const Plan& plan)
{
    const std::string whole = enhancedText(plan);
    std::vector<std::string> pieces;
    const std::size_t size = (whole.size() + 5) / 6;
    for (std::size_t at = 0; at < whole.size(); at += size) {
        pieces.push_back(whole.substr(at, size));
    }
    return pieces;
}

// ---- Gate ---------------------------------------------------------------------------------------

void Gate::arrive()
{
    std::lock_guard lock(mutex_);
    arrived_ = true;
}

bool Gate::arrived() const
{
    std::lock_guard lock(mutex_);
    return arrived_;
}

void Gate::open()
{
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

void Gate::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
}

// ---- World --------------------------------------------------------------------------------------

void World::add(const Plan& plan)
{
    std::lock_guard lock(mutex_);
    plans_[plan.take] = plan;
    gates_[plan.take] = std::make_unique<Gate>();
}

Plan World::plan(int take) const
{
    std::lock_guard lock(mutex_);
    const auto found = plans_.find(take);
    if (found == plans_.end()) {
        throw std::logic_error("no plan for take " + std::to_string(take));
    }
    return found->second;
}

std::optional<Plan> World::planOf(const std::optional<std::string>& app) const
{
    const auto take = takeOfApp(app);
    if (!take) {
        return std::nullopt;
    }
    return plan(*take);
}

std::optional<Plan> World::planOfText(std::string_view text) const
{
    const auto take = takeOfText(text);
    if (!take) {
        return std::nullopt;
    }
    return plan(*take);
}

Gate& World::gate(int take)
{
    std::lock_guard lock(mutex_);
    return *gates_.at(take);
}

void World::note(int take, const std::string& what)
{
    std::lock_guard lock(mutex_);
    notes_[take].push_back(what);
    if (std::getenv("CORVELLE_SOAK_TRACE")) {
        static const auto start = std::chrono::steady_clock::now();
        std::fprintf(stderr, "soak %8lld ms take %d: %s\n",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count()),
            take, what.c_str());
    }
}

std::vector<std::string> World::notes(int take) const
{
    std::lock_guard lock(mutex_);
    const auto found = notes_.find(take);
    return found == notes_.end() ? std::vector<std::string>() : found->second;
}

void World::noteUnattributed(const std::string& what)
{
    std::lock_guard lock(mutex_);
    unattributed_.push_back(what);
}

std::vector<std::string> World::unattributed() const
{
    std::lock_guard lock(mutex_);
    return unattributed_;
}

void World::noteFailedRecording(const std::optional<std::string>& id)
{
    std::lock_guard lock(mutex_);
    if (id) {
        failedRecordings_.insert(*id);
    } else {
        ++failuresWithoutRecord_;
    }
}

bool World::failureReported(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    return failedRecordings_.count(id) > 0;
}

// ---- InstantSleeper -----------------------------------------------------------------------------

bool InstantSleeper::sleep(Support::Clock::Duration duration, std::stop_token stop)
{
    if (stop.stop_requested()) {
        return false;
    }
    slept_ += duration.count();
    return true;
}

// ---- SoakCapture --------------------------------------------------------------------------------

SoakCapture::SoakCapture(World& world)
    : world_(world)
{
}

CaptureKit::CaptureMode SoakCapture::mode() const
{
    return CaptureKit::CaptureMode::dictation;
}

void SoakCapture::start(ChunkHandler onChunk)
{
    const int take = pressing.load();
    const Plan plan = world_.plan(take);
    if (plan.fault == Fault::micLost) {
        startSettled = take;
        throw std::runtime_error("The input device is gone.");
    }
    {
        std::lock_guard lock(mutex_);
        started_ = take;
    }
    startSettled = take;
    if (plan.fault != Fault::micLostMidTake) {
        // Loud enough to count as voiced.
        CaptureKit::Bytes samples(3200);
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            samples[i] = 0xD0;
            samples[i + 1] = 0x07;
        }
        onChunk(CaptureKit::AudioChunk(samples, 0.3));
        onChunk(CaptureKit::AudioChunk(std::move(samples), 0.3));
    }
}

CaptureKit::CaptureResult SoakCapture::stop()
{
    int take = 0;
    {
        std::lock_guard lock(mutex_);
        take = std::exchange(started_, 0);
    }
    if (take == 0) {
        return {};
    }
    const Plan plan = world_.plan(take);
    if (plan.fault == Fault::micLostMidTake) {
        return {};
    }
    const double seconds = plan.fault == Fault::shortTap ? 0.1 : 1.0;
    CaptureKit::Bytes pcm(static_cast<std::size_t>(seconds * 32000));
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        pcm[i] = 0xD0;
        pcm[i + 1] = 0x07;
    }
    return { CaptureKit::WAV::wrap(pcm, 16000), 0.8 };
}

// ---- SoakStreamer -------------------------------------------------------------------------------

SoakStreamer::SoakStreamer(World& world, std::shared_ptr<Support::Sleeper> sleeper)
    : world_(world)
    , sleeper_(std::move(sleeper))
{
}

void SoakStreamer::begin(const AppCore::RoutingSignals& signals, double)
{
    std::lock_guard lock(mutex_);
    current_ = takeOfApp(signals.appTarget);
}

void SoakStreamer::cancel()
{
    std::lock_guard lock(mutex_);
    current_.reset();
}

std::string SoakStreamer::finish(std::stop_token stop)
{
    std::optional<int> take;
    {
        std::lock_guard lock(mutex_);
        take = std::exchange(current_, std::nullopt);
    }
    if (!take) {
        throw VoiceClient::VoiceTransportError::network("realtime cancelled");
    }
    const Plan plan = world_.plan(*take);
    switch (plan.fault) {
    case Fault::streamDropped:
        // Whatever broke the socket, the take goes to batch.
        throwTransportError(plan.errorIndex);
    case Fault::streamDroppedThenUploadError:
    case Fault::uploadError:
    case Fault::uploadStall:
    case Fault::pressDuringTranscription:
        dropConnection();
    case Fault::streamStall:
        sleeper_->sleep(streamFinishTimeout, stop);
        throw VoiceClient::VoiceTransportError::network("realtime timed out", Support::HttpErrorCode::timedOut);
    case Fault::streamEmpty:
        return "";
    case Fault::emptyTranscript:
        return " ";
    default:
        return spokenText(plan);
    }
}

// ---- SoakTransport ------------------------------------------------------------------------------

SoakTransport::SoakTransport(World& world, std::shared_ptr<Support::Sleeper> sleeper)
    : world_(world)
    , sleeper_(std::move(sleeper))
{
}

VoiceClient::TranscriptionResult SoakTransport::transcribe(
    std::span<const std::uint8_t>, const AppCore::RoutingSignals& signals, std::stop_token stop)
{
    const auto plan = world_.planOf(signals.appTarget);
    if (!plan) {
        throw std::logic_error("upload of an unknown take");
    }
    world_.note(plan->take, "upload");
    switch (plan->fault) {
    case Fault::uploadError:
    case Fault::streamDroppedThenUploadError:
        throwTransportError(plan->errorIndex);
    case Fault::uploadStall:
        stallThenTimeOut(*sleeper_, uploadTimeout, stop);
    case Fault::streamEmpty:
        // The retry hears what the stream missed.
        break;
    case Fault::emptyTranscript:
        return { "", "soak", 1.0, 0 };
    case Fault::pressDuringTranscription: {
        auto& gate = world_.gate(plan->take);
        gate.arrive();
        gate.wait();
        break;
    }
    default:
        break;
    }
    return { spokenText(*plan), "soak", 1.0, 0 };
}

VoiceClient::EnhancementResult SoakTransport::enhance(
    const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals& signals, std::stop_token stop)
{
    const auto plan = world_.planOf(signals.appTarget);
    if (!plan) {
        throw std::logic_error("enhancement of an unknown take");
    }
    world_.note(plan->take, "enhance");
    if (plan->fault == Fault::enhanceError) {
        throwTransportError(plan->errorIndex);
    }
    if (plan->fault == Fault::enhanceStall) {
        stallThenTimeOut(*sleeper_, enhanceTimeout, stop);
    }
    return { enhancedText(*plan), "soak" };
}

std::string SoakTransport::enhanceStreaming(const std::string&, const AppCore::Mode&,
    const AppCore::RoutingSignals& signals, const DeltaHandler& onDelta, std::stop_token stop)
{
    const auto plan = world_.planOf(signals.appTarget);
    if (!plan) {
        throw std::logic_error("enhancement of an unknown take");
    }
    typingTake = plan->take;
    world_.note(plan->take, "edge");
    const auto pieces = enhancedPieces(*plan);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i == 2) {
            if (plan->fault == Fault::edgeDropped) {
                throwTransportError(plan->errorIndex);
            }
            if (plan->fault == Fault::edgeStall) {
                stallThenTimeOut(*sleeper_, enhanceTimeout, stop);
            }
            if (plan->fault == Fault::pressDuringTyping) {
                auto& gate = world_.gate(plan->take);
                gate.arrive();
                gate.wait();
            }
        }
        onDelta(pieces[i]);
    }
    return enhancedText(*plan);
}

DictationCoordinator::DictationCoordinator::SocketEnhance SoakTransport::socketEnhance()
{
    return [this](const std::string&, const AppCore::Mode&, const AppCore::RoutingSignals& signals,
               const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token stop) {
        const auto plan = world_.planOf(signals.appTarget);
        if (!plan) {
            throw std::logic_error("enhancement of an unknown take");
        }
        if (!plan->socket) {
            return false;
        }
        typingTake = plan->take;
        world_.note(plan->take, "socket");
        const auto pieces = enhancedPieces(*plan);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i == 3) {
                if (plan->fault == Fault::socketDropped) {
                    throwTransportError(plan->errorIndex);
                }
                if (plan->fault == Fault::socketStall) {
                    stallThenTimeOut(*sleeper_, enhanceTimeout, stop);
                }
                if (plan->fault == Fault::pressDuringTyping) {
                    auto& gate = world_.gate(plan->take);
                    gate.arrive();
                    gate.wait();
                }
            }
            onPiece(pieces[i]);
        }
        return true;
    };
}

// ---- SoakInserter -------------------------------------------------------------------------------

SoakInserter::SoakInserter(World& world)
    : world_(world)
{
}

DictationCore::InsertionOutcome SoakInserter::insert(std::string_view text, std::function<void()> onLateFailure)
{
    const auto plan = world_.planOfText(text);
    if (!plan) {
        world_.noteUnattributed("insert:" + std::string(text));
        return DictationCore::InsertionOutcome::inserted(std::nullopt);
    }
    const auto app = appOf(plan->take);
    switch (plan->fault) {
    case Fault::inserterPasteFailed:
        world_.note(plan->take, "insert:pasteFailed");
        return DictationCore::InsertionOutcome::pasteFailed();
    case Fault::inserterNotepad:
        world_.note(plan->take, "insert:notepad");
        return DictationCore::InsertionOutcome::routedToNotepad();
    case Fault::inserterUnconfirmed:
        world_.note(plan->take, "insert:unconfirmed");
        return DictationCore::InsertionOutcome::typedUnconfirmed(app);
    case Fault::inserterLateFailure:
        world_.note(plan->take, "insert:late");
        if (onLateFailure) {
            // The late paste check runs on a thread of its own, after insert returned.
            std::thread([onLateFailure = std::move(onLateFailure)] {
                std::this_thread::sleep_for(1ms);
                onLateFailure();
            }).detach();
        }
        return DictationCore::InsertionOutcome::inserted(app);
    case Fault::pressDuringDelivery: {
        auto& gate = world_.gate(plan->take);
        gate.arrive();
        gate.wait();
        break;
    }
    default:
        break;
    }
    world_.note(plan->take, "insert:inserted");
    return DictationCore::InsertionOutcome::inserted(app);
}

// ---- SoakTyper ----------------------------------------------------------------------------------

SoakTyper::SoakTyper(World& world)
    : world_(world)
{
}

bool SoakTyper::beginSession(const std::optional<std::string>& expectedBundleID)
{
    const auto plan = world_.planOf(expectedBundleID);
    if (!plan) {
        return false;
    }
    typingTake = plan->take;
    if (plan->fault == Fault::focusMovesBeforeTyping) {
        world_.note(plan->take, "typer:refused");
        return false;
    }
    std::lock_guard lock(mutex_);
    calls_[plan->take] = 0;
    return true;
}

bool SoakTyper::typeText(std::string_view text)
{
    const int take = typingTake;
    if (take == 0) {
        world_.noteUnattributed("typed:" + std::string(text));
        return false;
    }
    const Plan plan = world_.plan(take);
    int call = 0;
    {
        std::lock_guard lock(mutex_);
        call = ++calls_[take];
    }
    if (plan.fault == Fault::focusMovesWhileTyping && call >= 2) {
        world_.note(take, "typer:focusLost");
        return false;
    }
    world_.note(take, "typed");
    return true;
}

void SoakTyper::endSession()
{
}

} // namespace Soak
