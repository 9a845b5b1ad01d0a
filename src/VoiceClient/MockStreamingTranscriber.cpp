#include "VoiceClient/MockStreamingTranscriber.h"

#include <chrono>
#include <utility>

namespace VoiceClient {

namespace {

std::vector<std::string> splitAtSpaces(const std::string& phrase)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : phrase) {
        if (c != ' ') {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(std::exchange(word, {}));
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string joinFirst(const std::vector<std::string>& words, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < words.size(); ++i) {
        if (i > 0) {
            text.push_back(' ');
        }
        text += words[i];
    }
    return text;
}

} // namespace

struct MockStreamingTranscriber::State {
    InterimHandler onInterim;
    std::vector<std::string> phrases;
    double wordInterval = 0;
    bool active = false;
    int beginCount = 0;
    std::vector<std::string> words;
    std::size_t emitted = 0;
    std::unique_ptr<Support::Timer> timer;

    void tick()
    {
        if (active && emitted < words.size()) {
            ++emitted;
            if (onInterim) {
                onInterim(joinFirst(words, emitted));
            }
            return;
        }
        timer.reset();
    }

    void endTake()
    {
        timer.reset();
        active = false;
        words.clear();
        emitted = 0;
    }
};

MockStreamingTranscriber::MockStreamingTranscriber(
    std::vector<std::string> phrases, double wordInterval, std::shared_ptr<Support::Clock> clock)
    : q_(std::make_shared<Support::SerialQueue>("corvelle.mockstreamer", std::move(clock)))
    , state_(std::make_shared<State>())
{
    state_->phrases = std::move(phrases);
    state_->wordInterval = wordInterval;
}

MockStreamingTranscriber::~MockStreamingTranscriber()
{
    // The timer holds the queue; letting it go on the queue ends the last fire cleanly.
    q_->async([state = state_] { state->timer.reset(); });
}

const std::vector<std::string>& MockStreamingTranscriber::defaultPhrases()
{
    static const std::vector<std::string> phrases {
        "so here's the thing we should ship the aha loop first and keep the build green",
        "let's record this meeting and summarize the action items afterwards",
        "make this a clean email to the team about the launch timeline",
    };
    return phrases;
}

void MockStreamingTranscriber::setOnInterim(InterimHandler handler)
{
    q_->async([state = state_, handler = std::move(handler)]() mutable { state->onInterim = std::move(handler); });
}

void MockStreamingTranscriber::begin(const AppCore::RoutingSignals&, double)
{
    q_->async([state = state_, queue = std::weak_ptr(q_)] {
        if (state->active) {
            return;
        }
        state->active = true;
        state->words = state->phrases.empty()
            ? std::vector<std::string>()
            : splitAtSpaces(state->phrases[state->beginCount % state->phrases.size()]);
        ++state->beginCount;
        state->emitted = 0;
        auto q = queue.lock();
        if (state->wordInterval > 0 && q) {
            const auto interval = std::chrono::duration_cast<Support::Clock::Duration>(
                std::chrono::duration<double>(state->wordInterval));
            state->timer = std::make_unique<Support::Timer>(q, interval, [weak = std::weak_ptr(state)] {
                if (auto live = weak.lock()) {
                    live->tick();
                }
            });
        }
    });
}

void MockStreamingTranscriber::feed(std::span<const std::uint8_t>)
{
}

std::string MockStreamingTranscriber::finish(std::stop_token)
{
    return q_->sync([state = state_] {
        std::string text = joinFirst(state->words, state->words.size());
        state->endTake();
        return text;
    });
}

void MockStreamingTranscriber::cancel()
{
    q_->async([state = state_] { state->endTake(); });
}

int MockStreamingTranscriber::beginCount()
{
    return q_->sync([state = state_] { return state->beginCount; });
}

} // namespace VoiceClient
