#include "CallPipeline/LiveInsightsEngine.h"

#include <algorithm>

#include "CallPipeline/TextReading.h"
#include "Support/Text.h"

namespace CallPipeline {

namespace {

using Support::Text::WhitespaceSet;

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The lines of a reply, cut at every line break ("\r\n" is one).
std::vector<std::string> replyLines(std::string_view reply)
{
    std::vector<std::string> lines;
    std::vector<std::size_t> boundaries = Support::Text::graphemeBoundaries(reply);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        auto first = Support::Text::firstCodePoint(reply.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
        if (!first || !Support::Text::isLineBreak(*first))
            continue;
        lines.emplace_back(reply.substr(lineStart, boundaries[i] - lineStart));
        lineStart = boundaries[i + 1];
    }
    lines.emplace_back(reply.substr(lineStart));
    return lines;
}

} // namespace

const std::string LiveInsightsEngine::instructions
    = "You are producing LIVE MEETING NOTES during a call \u2014 one single, growing, structured note. Each time, "
      "REWRITE THE WHOLE NOTE from the running note plus the new transcript excerpt; keep it stable and let it grow, "
      "do not restart it.\n"
      "\n"
      "Rules:\n"
      "- Only what was actually said. Never invent facts, names, numbers, or outcomes. Words are sacred.\n"
      "- Write complete, self-contained sentences. Group related points under the right section; prefer UPDATING an "
      "existing bullet over appending a near-duplicate.\n"
      "- If a proper noun or term sounds mis-transcribed, wrap just that term in \u2039 \u203A guillemets so the user "
      "can spot and correct it.\n"
      "- End a bullet with its transcript time as @mm:ss when you know it.\n"
      "- Same language as the call.\n"
      "\n"
      "Output ONLY these sections, each as its own '## ' line, in THIS order, and OMIT any section with nothing to "
      "say:\n"
      "## context \u2014 one line: who is meeting and about what\n"
      "## key_points \u2014 the substance, grouped by theme\n"
      "## decisions \u2014 what was decided\n"
      "## next_steps \u2014 action items; add \"\u2014 owner: <name>\" when a name was said\n"
      "## open_questions \u2014 anything raised but left unresolved\n"
      "Each item is a '- ' bullet.\n"
      "\n"
      "Last line: OPEN_QUESTION: yes|no \u2014 is there an unanswered question directed at the user?";

std::shared_ptr<LiveInsightsEngine> LiveInsightsEngine::create(std::shared_ptr<LiveTranscript> transcript,
    Summarize summarize, std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::MainQueue> mainQueue,
    std::shared_ptr<Support::Executor> executor, std::string_view initialNoteText)
{
    auto engine = std::make_shared<LiveInsightsEngine>(Private {}, std::move(transcript), std::move(summarize),
        std::move(clock), std::move(mainQueue), std::move(executor), initialNoteText);
    engine->subscription_ = engine->transcript_->deltas().connect(
        [weak = std::weak_ptr<LiveInsightsEngine>(engine)](const TranscriptDelta& delta) {
            if (auto self = weak.lock())
                self->onDelta(delta);
        });
    return engine;
}

LiveInsightsEngine::LiveInsightsEngine(Private, std::shared_ptr<LiveTranscript> transcript, Summarize summarize,
    std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::MainQueue> mainQueue,
    std::shared_ptr<Support::Executor> executor, std::string_view initialNoteText)
    : transcript_(std::move(transcript))
    , summarize_(std::move(summarize))
    , clock_(std::move(clock))
    , mainQueue_(std::move(mainQueue))
    , executor_(std::move(executor))
    , note_(LiveNote::parse(initialNoteText))
    , lastRunAt_(clock_->monotonicNow())
{
    if (!note_.value().isEmpty())
        noteText_ = Support::Text::trimmed(initialNoteText, WhitespaceSet::whitespaceAndNewlines);
}

LiveInsightsEngine::~LiveInsightsEngine()
{
    runTask_.requestStop();
}

void LiveInsightsEngine::onDelta(const TranscriptDelta& delta)
{
    if (!delta.isFinal)
        return;
    ++newFinals_;
    if (newFinals_ >= finalsPerRun && clock_->monotonicNow() - lastRunAt_ >= runInterval)
        runNow();
}

void LiveInsightsEngine::runNow()
{
    if (inFlight_) {
        pending_ = true;
        return;
    }
    startRun();
}

void LiveInsightsEngine::startRun()
{
    // The rendered transcript only grows at its end: lines before the last one of the previous
    // run are neither rendered nor counted again.
    std::string tail = transcript_->formattedText(tailLine_);
    std::vector<std::size_t> boundaries = Support::Text::graphemeBoundaries(tail);
    std::size_t count = clustersBeforeTailLine_ + boundaries.size() - 1;
    if (count <= consumedWovenCount_)
        return;
    std::size_t first = std::max(consumedWovenCount_, count > excerptLimit ? count - excerptLimit : 0);
    std::string excerpt = tail.substr(boundaries[first - clustersBeforeTailLine_]);
    std::size_t lastLine = transcript_->lines().size() - 1;
    std::size_t lastLineStart = tail.size() - transcript_->formattedText(lastLine).size();
    clustersBeforeTailLine_ += static_cast<std::size_t>(
        std::lower_bound(boundaries.begin(), boundaries.end(), lastLineStart) - boundaries.begin());
    tailLine_ = lastLine;

    newFinals_ = 0;
    lastRunAt_ = clock_->monotonicNow();
    consumedWovenCount_ = count;
    inFlight_ = true;
    std::uint64_t run = ++runCounter_;
    std::uint64_t generation = resetGeneration_;
    runTask_ = executor_->spawn([weak = weak_from_this(), summarize = summarize_, mainQueue = mainQueue_,
                                    request = prompt(noteText_, excerpt), run, generation](std::stop_token stop) {
        std::optional<std::string> reply;
        if (!weak.expired() && !stop.stop_requested())
            reply = summarize(request, stop);
        if (stop.stop_requested())
            reply.reset();
        mainQueue->post([weak, run, generation, reply = std::move(reply)] {
            if (auto self = weak.lock())
                self->handleReply(run, generation, reply);
        });
    });
}

void LiveInsightsEngine::handleReply(
    std::uint64_t run, std::uint64_t generation, const std::optional<std::string>& reply)
{
    // A run cancelled by a reset is no longer the one in flight: it leaves everything alone.
    if (run != runCounter_ || !inFlight_)
        return;
    inFlight_ = false;
    runTask_ = {};
    if (reply && generation == resetGeneration_)
        apply(*reply);
    if (pending_) {
        pending_ = false;
        startRun();
    }
}

void LiveInsightsEngine::apply(const std::string& reply)
{
    SplitReply split = splitReply(reply);
    LiveNote parsed = LiveNote::parse(split.noteText);
    if (!parsed.isEmpty()) {
        noteText_ = Support::Text::trimmed(split.noteText, WhitespaceSet::whitespaceAndNewlines);
        note_.set(std::move(parsed));
    }
    if (split.openQuestion && !openQuestion_.value())
        ++openQuestionToken_;
    openQuestion_.set(split.openQuestion);
}

void LiveInsightsEngine::reset()
{
    ++resetGeneration_;
    runTask_.requestStop();
    runTask_ = {};
    inFlight_ = false;
    pending_ = false;
    noteText_.clear();
    note_.set(LiveNote::empty());
    openQuestion_.set(false);
    newFinals_ = 0;
    lastRunAt_ = clock_->monotonicNow();
    consumedWovenCount_ = 0;
    tailLine_ = 0;
    clustersBeforeTailLine_ = 0;
}

std::string LiveInsightsEngine::prompt(std::string_view noteText, std::string_view excerpt)
{
    bool none = Support::Text::trimmed(noteText, WhitespaceSet::whitespaceAndNewlines).empty();
    std::string text = instructions;
    text += "\n\nCURRENT NOTE:\n";
    text += none ? std::string_view("(none yet)") : noteText;
    text += "\n\nNEW TRANSCRIPT EXCERPT:\n";
    text += excerpt;
    return text;
}

LiveInsightsEngine::SplitReply LiveInsightsEngine::splitReply(std::string_view reply)
{
    SplitReply split;
    std::string kept;
    bool firstKept = true;
    for (const std::string& line : replyLines(reply)) {
        std::string copy = trimSpacesAndTabs(line);
        for (std::string_view bullet : { "- ", "\u2022 ", "\u2022" }) {
            if (startsWith(copy, bullet)) {
                copy = trimSpacesAndTabs(std::string_view(copy).substr(bullet.size()));
                break;
            }
        }
        if (startsWith(Support::Text::uppercased(copy), "OPEN_QUESTION")) {
            std::size_t colon = copy.find(':');
            std::string value
                = colon == std::string::npos ? "" : trimSpacesAndTabs(std::string_view(copy).substr(colon + 1));
            if (Support::Text::lowercased(value) == "yes")
                split.openQuestion = true;
            continue;
        }
        if (!firstKept)
            kept += '\n';
        kept += line;
        firstKept = false;
    }
    split.noteText = std::move(kept);
    return split;
}

} // namespace CallPipeline
