#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "Support/SerialQueue.h"
#include "Support/Timer.h"
#include "VoiceClient/StreamingTranscribing.h"

namespace VoiceClient {

// A streaming transcriber without a network, for mock mode and the smoke harness: each take plays
// the next canned phrase word by word as interim text (one more word every `wordInterval`
// seconds, on its own queue "corvelle.mockstreamer") and `finish` returns the whole phrase. Takes
// cycle through the phrases in order. `finish` never throws; it waits for the queue, so call it off the UI thread.
class MockStreamingTranscriber final : public StreamingTranscribing {
public:
    // Without a clock the system's is used; a ManualClock drives the interim updates in tests.
    MockStreamingTranscriber(
        std::vector<std::string> phrases, double wordInterval, std::shared_ptr<Support::Clock> clock = nullptr);
    ~MockStreamingTranscriber() override;

    // The application's phrases, in order.
    static const std::vector<std::string>& defaultPhrases();
    // 0.18 seconds.
    static constexpr double defaultWordInterval = 0.18;

    void setOnInterim(InterimHandler handler) override;
    // Both arguments are ignored; a begin while a take is active is ignored too.
    void begin(const AppCore::RoutingSignals& signals, double sampleRate) override;
    // Does nothing.
    void feed(std::span<const std::uint8_t> pcm16) override;
    // The whole phrase of the take, also the words not yet shown; "" without a take.
    std::string finish(std::stop_token stop) override;
    void cancel() override;

    // Takes begun so far (waits for the queue).
    int beginCount();

private:
    // Touched only on the queue; queued work holds it, so it outlives the transcriber when needed.
    struct State;

    std::shared_ptr<Support::SerialQueue> q_;
    std::shared_ptr<State> state_;
};

} // namespace VoiceClient
