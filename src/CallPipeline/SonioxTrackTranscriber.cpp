#include "CallPipeline/SonioxTrackTranscriber.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "CallPipeline/VoicedSpanFinder.h"
#include "Support/BlockingQueue.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/WebSocket.h"

namespace CallPipeline {

namespace {

std::vector<std::uint8_t> readTrack(const std::filesystem::path& track)
{
    std::ifstream file(track, std::ios::binary);
    if (!file)
        throw TrackReadError("Can't read the call's audio track \u2014 its file is missing or unreadable.");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw TrackReadError("Can't read the call's audio track \u2014 reading its file failed.");
    return bytes;
}

// Chunks finished so far, handed from the chunk tasks to the transcribing thread.
struct ChunkResults {
    struct Done {
        std::int64_t offsetMs = 0;
        std::vector<VoiceClient::SonioxToken> tokens;
        std::exception_ptr error;
    };

    Support::BlockingQueue<Done> done;

    void add(Done result) { done.push(std::move(result)); }
};

std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

SonioxTrackTranscriber::SonioxTrackTranscriber(VoiceClient::SonioxTranscriber soniox,
    std::shared_ptr<CallTrackTranscribing> fallback, double mergeGapSeconds, double maxChunkSeconds, std::int64_t gapMs,
    std::shared_ptr<Support::Executor> executor)
    : soniox_(std::move(soniox))
    , fallback_(std::move(fallback))
    , mergeGapSeconds_(mergeGapSeconds)
    , maxChunkSeconds_(maxChunkSeconds)
    , gapMs_(gapMs)
    , executor_(std::move(executor))
{
    if (!fallback_ || !executor_)
        throw std::invalid_argument("SonioxTrackTranscriber needs a fallback and an executor");
}

std::vector<SpokenSegment> SonioxTrackTranscriber::transcribe(const std::filesystem::path& track,
    const AppCore::RoutingSignals& signals, const Progress& onProgress, std::stop_token stop)
{
    auto split = VoiceClient::SonioxTranscriber::pcm(readTrack(track));
    const int sampleRate = split.first;
    std::vector<std::uint8_t> samples = std::move(split.second);
    if (samples.empty())
        return {};
    std::vector<VoicedSpan> spans = VoicedSpanFinder::spans(samples, sampleRate);
    if (spans.empty())
        return {};
    std::vector<VoicedSpan> planned = chunks(spans, mergeGapSeconds_, maxChunkSeconds_);
    const int total = std::max<int>(1, static_cast<int>(spans.size()));

    auto results = std::make_shared<ChunkResults>();
    // Every chunk's audio is a slice of `samples`, which outlives the tasks: each one is waited for.
    auto sampleBytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(samples));
    auto byteAt = [&](double seconds) {
        auto offset = 2 * static_cast<std::size_t>(std::max(0.0, std::trunc(seconds * sampleRate)));
        return std::min(offset, sampleBytes->size());
    };
    std::vector<Support::TaskHandle> tasks;
    auto startChunk = [&](const VoicedSpan& chunk) {
        std::size_t begin = byteAt(chunk.start);
        std::size_t end = std::max(byteAt(chunk.end), begin);
        auto offsetMs = static_cast<std::int64_t>(std::trunc(chunk.start * 1000));
        tasks.push_back(executor_->spawn([soniox = soniox_, sampleBytes, begin, end, offsetMs, sampleRate,
                                             hint = signals.languageHint, results](std::stop_token chunkStop) {
            ChunkResults::Done done;
            done.offsetMs = offsetMs;
            try {
                done.tokens = soniox.transcribe(
                    std::span(sampleBytes->data() + begin, end - begin), sampleRate, hint, chunkStop);
            } catch (...) {
                done.error = std::current_exception();
            }
            results->add(std::move(done));
        }));
    };
    auto stopAll = [&] {
        for (const auto& task : tasks)
            task.requestStop();
        for (const auto& task : tasks)
            task.wait();
    };

    std::size_t next = 0;
    while (next < planned.size() && next < maxChunksAtOnce)
        startChunk(planned[next++]);
    std::vector<ChunkResults::Done> finished;
    while (finished.size() < planned.size()) {
        auto arrived = results->done.pop(stop);
        if (!arrived) {
            stopAll();
            throw Support::WebSocketError(Support::HttpErrorCode::cancelled);
        }
        auto done = std::move(*arrived);
        if (done.error) {
            stopAll();
            if (stop.stop_requested())
                throw Support::WebSocketError(Support::HttpErrorCode::cancelled);
            Support::Log::info(
                fmt::format("Corvelle call STT: soniox FAILED ({}) -> openai per-span fallback", describe(done.error)));
            return fallback_->transcribe(track, signals, onProgress, stop);
        }
        finished.push_back(std::move(done));
        if (onProgress) {
            double share = static_cast<double>(finished.size()) / static_cast<double>(planned.size());
            onProgress(std::min(total, static_cast<int>(std::trunc(share * total))), total);
        }
        if (next < planned.size())
            startChunk(planned[next++]);
    }

    std::vector<VoiceClient::SonioxToken> all;
    for (const auto& done : finished)
        for (const auto& token : done.tokens)
            all.push_back({ token.text, token.startMs + done.offsetMs, token.endMs + done.offsetMs });
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.startMs < b.startMs; });
    std::vector<SpokenSegment> result = segments(all, gapMs_);
    if (onProgress)
        onProgress(total, total);
    Support::Log::info(fmt::format("Corvelle call STT: soniox ok ({} chunks, {} tokens -> {} segments)", planned.size(),
        all.size(), result.size()));
    return result;
}

std::vector<VoicedSpan> SonioxTrackTranscriber::chunks(
    const std::vector<VoicedSpan>& spans, double mergeGapSeconds, double maxChunkSeconds)
{
    std::vector<VoicedSpan> result;
    if (spans.empty())
        return result;
    VoicedSpan current = spans.front();
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const VoicedSpan& span = spans[i];
        if (span.start - current.end <= mergeGapSeconds && span.end - current.start <= maxChunkSeconds) {
            current.end = span.end;
        } else {
            result.push_back(current);
            current = span;
        }
    }
    result.push_back(current);
    return result;
}

std::vector<SpokenSegment> SonioxTrackTranscriber::segments(
    const std::vector<VoiceClient::SonioxToken>& tokens, std::int64_t gapMs)
{
    std::vector<SpokenSegment> result;
    if (tokens.empty())
        return result;
    std::string text = tokens.front().text;
    std::int64_t startMs = tokens.front().startMs;
    std::int64_t endMs = tokens.front().endMs;
    auto close = [&] {
        std::string trimmed = Support::Text::trimmed(text, Support::Text::WhitespaceSet::whitespaceAndNewlines);
        if (!trimmed.empty())
            result.push_back(
                { static_cast<double>(startMs) / 1000, static_cast<double>(endMs) / 1000, std::move(trimmed) });
    };
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const auto& token = tokens[i];
        if (token.startMs - tokens[i - 1].endMs <= gapMs) {
            text += token.text;
            endMs = token.endMs;
        } else {
            close();
            text = token.text;
            startMs = token.startMs;
            endMs = token.endMs;
        }
    }
    close();
    return result;
}

} // namespace CallPipeline
