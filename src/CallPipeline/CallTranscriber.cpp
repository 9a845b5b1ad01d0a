#include "CallPipeline/CallTranscriber.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "CallPipeline/VoicedSpanFinder.h"
#include "CallPipeline/WAVTrack.h"
#include "Support/BlockingQueue.h"
#include "Support/Text.h"

namespace CallPipeline {

namespace {

void putLE32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putLE16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putText(std::vector<std::uint8_t>& out, const char (&text)[5])
{
    out.insert(out.end(), text, text + 4);
}

std::size_t byteOffset(double seconds, int sampleRate)
{
    const auto sample = std::round(seconds * sampleRate);
    return sample <= 0 ? 0 : static_cast<std::size_t>(sample) * 2;
}

// The bytes of a span within `size` bytes of samples: whole samples only, so an odd trailing
// byte is never sent.
std::pair<std::size_t, std::size_t> spanBytes(double start, double end, std::uint64_t size, int sampleRate)
{
    const auto available = static_cast<std::size_t>(size / 2 * 2);
    const auto first = std::min(byteOffset(start, sampleRate), available);
    const auto last = std::max(std::min(byteOffset(end, sampleRate), available), first);
    return { first, last };
}

// The span's file, its samples read from the track on disk.
std::vector<std::uint8_t> spanWAVOf(double start, double end, const WAVTrack::File& track)
{
    const auto [first, last] = spanBytes(start, end, track.sampleBytes(), track.sampleRate());
    auto wav = CallTranscriber::wavHeader(track.sampleRate(), static_cast<std::uint32_t>(last - first));
    const auto headerSize = wav.size();
    wav.resize(headerSize + (last - first));
    track.read(first, std::span(wav).subspan(headerSize));
    return wav;
}

// What the children of one track hand back to the loop that started them.
struct SpanResults {
    struct Finished {
        std::size_t index;
        std::string text;
        std::exception_ptr error;
    };
    Support::BlockingQueue<Finished> finished;
};

} // namespace

CallTranscriber::CallTranscriber(
    std::shared_ptr<VoiceClient::VoiceTransport> transport, std::shared_ptr<Support::Executor> executor)
    : transport(std::move(transport))
    , executor_(std::move(executor))
{
}

int CallTranscriber::wavSampleRate(std::span<const std::uint8_t> file)
{
    return WAVTrack::sampleRate(file);
}

std::vector<std::uint8_t> CallTranscriber::wavHeader(int sampleRate, std::uint32_t dataLength)
{
    std::vector<std::uint8_t> header;
    header.reserve(WAVTrack::headerSize);
    putText(header, "RIFF");
    putLE32(header, 36 + dataLength);
    putText(header, "WAVE");
    putText(header, "fmt ");
    putLE32(header, 16);
    putLE16(header, 1);
    putLE16(header, 1);
    putLE32(header, static_cast<std::uint32_t>(sampleRate));
    putLE32(header, static_cast<std::uint32_t>(sampleRate) * 2);
    putLE16(header, 2);
    putLE16(header, 16);
    putText(header, "data");
    putLE32(header, dataLength);
    return header;
}

std::vector<std::uint8_t> CallTranscriber::spanWAV(
    double start, double end, std::span<const std::uint8_t> samples, int sampleRate)
{
    const auto [first, last] = spanBytes(start, end, samples.size(), sampleRate);
    auto wav = wavHeader(sampleRate, static_cast<std::uint32_t>(last - first));
    wav.insert(wav.end(), samples.begin() + static_cast<std::ptrdiff_t>(first),
        samples.begin() + static_cast<std::ptrdiff_t>(last));
    return wav;
}

namespace {

WAVTrack::File openTrack(const std::filesystem::path& track)
{
    auto file = WAVTrack::File::open(track);
    if (!file)
        throw std::system_error(std::make_error_code(std::errc::io_error), "cannot read " + track.filename().string());
    return std::move(*file);
}

} // namespace

std::vector<SpokenSegment> CallTranscriber::transcribe(const std::filesystem::path& track,
    const AppCore::RoutingSignals& signals, const Progress& onProgress, std::stop_token stop)
{
    const auto file = openTrack(track);
    return transcribeSpans(file, VoicedSpanFinder::spans(file.samples(), file.sampleRate()), signals, onProgress, stop);
}

std::vector<SpokenSegment> CallTranscriber::transcribeWithSpans(const std::filesystem::path& track,
    const std::vector<VoicedSpan>& spans, const AppCore::RoutingSignals& signals, const Progress& onProgress,
    std::stop_token stop)
{
    return transcribeSpans(openTrack(track), spans, signals, onProgress, stop);
}

std::vector<SpokenSegment> CallTranscriber::transcribeSpans(const WAVTrack::File& file,
    const std::vector<VoicedSpan>& spans, const AppCore::RoutingSignals& signals, const Progress& onProgress,
    std::stop_token stop)
{
    if (spans.empty())
        return {};

    auto results = std::make_shared<SpanResults>();
    std::vector<Support::TaskHandle> running;
    std::size_t nextSpan = 0;
    std::exception_ptr failure;
    auto stopAll = [&] {
        for (const auto& handle : running)
            handle.requestStop();
    };
    // Starts the next span's request; a span that cannot be read fails the track like a failed
    // request: the others are stopped and awaited.
    auto startNext = [&] {
        const auto index = nextSpan;
        // The span's file is read from the track here, so at most four exist at once and the
        // track is never held whole.
        std::vector<std::uint8_t> wav;
        try {
            wav = spanWAVOf(spans[index].start, spans[index].end, file);
        } catch (...) {
            failure = std::current_exception();
            stopAll();
            return false;
        }
        ++nextSpan;
        running.push_back(executor_->spawn(
            [results, index, wav = std::move(wav), signals, transport = transport](std::stop_token childStop) {
                SpanResults::Finished finished { index, {}, nullptr };
                try {
                    finished.text = transport->transcribe(wav, signals, childStop).text;
                } catch (...) {
                    finished.error = std::current_exception();
                }
                results->finished.push(std::move(finished));
            }));
        return true;
    };
    // A stop of the whole track reaches every child in flight.
    std::mutex runningMutex;
    std::stop_callback onStop(stop, [&] {
        std::lock_guard lock(runningMutex);
        stopAll();
    });

    {
        std::lock_guard lock(runningMutex);
        while (
            nextSpan < spans.size() && running.size() < static_cast<std::size_t>(maxConcurrentSpans) && startNext()) { }
    }
    std::vector<std::optional<std::string>> texts(spans.size());
    std::size_t finishedCount = 0;
    while (finishedCount < nextSpan) {
        // Every child started pushes its result once, and the queue is never closed.
        auto finished = std::move(*results->finished.pop());
        ++finishedCount;
        if (failure)
            continue;
        if (finished.error) {
            failure = finished.error;
            std::lock_guard lock(runningMutex);
            stopAll();
            continue;
        }
        texts[finished.index] = std::move(finished.text);
        if (onProgress)
            onProgress(static_cast<int>(finishedCount), static_cast<int>(spans.size()));
        if (nextSpan < spans.size()) {
            std::lock_guard lock(runningMutex);
            if (stop.stop_requested()) {
                failure
                    = std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::operation_canceled)));
                continue;
            }
            startNext();
        }
    }
    for (const auto& handle : running)
        handle.wait();
    if (failure)
        std::rethrow_exception(failure);

    std::vector<SpokenSegment> segments;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (texts[i] && !Support::Text::trimmed(*texts[i]).empty())
            segments.push_back({ spans[i].start, spans[i].end, std::move(*texts[i]) });
    }
    return segments;
}

} // namespace CallPipeline
