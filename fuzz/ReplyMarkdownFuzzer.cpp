// The assistant's replies as the reply view reads them: the Markdown blocks with their fenced
// drafts, the drafts' JSON, the one accepted date-time form, the recipients field, the inline
// Markdown of every run and the reveal's schedule. Nothing escapes, the same text gives the same
// blocks, "\r\n" reads as "\n", every block keeps the shape the parser's header promises, a date
// read back from its own text is the same date, styled ranges lie inside their display string on
// character boundaries, a link opens as itself or (a mail link) with no more than it had, the
// schedule never goes back and ends by 8 s, a revealed text is a prefix of the reply, and every
// opacity lies between 0 and 1.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzCheck.h"
#include "Support/Text.h"
#include "ZibboCore/ActionDrafts.h"
#include "ZibboCore/InlineMarkdown.h"
#include "ZibboCore/ZibboMarkdown.h"
#include "ZibboCore/ZibboTypewriter.h"

namespace Markdown = ZibboCore::ZibboMarkdown;
namespace Inline = ZibboCore::InlineMarkdown;
namespace Typewriter = ZibboCore::ZibboTypewriter;

namespace {

bool onBoundary(const std::vector<std::size_t>& boundaries, std::size_t offset)
{
    return std::binary_search(boundaries.begin(), boundaries.end(), offset);
}

void checkRun(std::string_view text)
{
    const Inline::Run run = Inline::parse(text);
    Fuzz::check(Fuzz::isWellFormedUtf8(run.display), "a display string of ill-formed UTF-8");
    Fuzz::check(run == Inline::parse(text), "the same run gave another display");
    const auto boundaries = Support::Text::graphemeBoundaries(run.display);
    std::size_t previousBegin = 0;
    for (const auto& range : run.ranges) {
        Fuzz::check(range.begin < range.end && range.end <= run.display.size(), "a styled range outside its display");
        Fuzz::check(onBoundary(boundaries, range.begin) && onBoundary(boundaries, range.end),
            "a styled range cutting a character");
        Fuzz::check(range.begin >= previousBegin, "styled ranges out of order");
        Fuzz::check(range.style != Inline::Style::link || Inline::isOpenableTarget(range.target),
            "a link to a target that may not be opened");
        if (range.style == Inline::Style::link) {
            const auto opened = Inline::openableLink(range.target);
            Fuzz::check(opened.has_value(), "an openable link that opens nothing");
            Fuzz::check(Inline::openableLink(*opened) == opened, "a mail link whose kept fields change when read again");
            Fuzz::check(opened->size() <= range.target.size(), "a link that grew on its way to be opened");
        }
        previousBegin = range.begin;
    }
}

void checkRuns(const std::vector<Markdown::Block>& blocks)
{
    for (const auto& block : blocks) {
        std::visit(
            [](const auto& payload) {
                using Payload = std::decay_t<decltype(payload)>;
                if constexpr (
                    std::is_same_v<Payload,
                        Markdown::
                            Heading> || std::is_same_v<Payload, Markdown::Paragraph> || std::is_same_v<Payload, Markdown::Blockquote>)
                    checkRun(payload.text);
                if constexpr (std::is_same_v<Payload,
                                  Markdown::BulletList> || std::is_same_v<Payload, Markdown::NumberedList>)
                    for (const auto& item : payload.items)
                        checkRun(item);
                if constexpr (std::is_same_v<Payload, Markdown::Table>) {
                    for (const auto& header : payload.headers)
                        checkRun(header);
                    for (const auto& row : payload.rows)
                        for (const auto& cell : row)
                            checkRun(cell);
                }
            },
            block);
    }
}

void checkReveal(std::string_view text)
{
    const auto schedule = Typewriter::steps(text);
    const auto boundaries = Support::Text::graphemeBoundaries(text);
    for (std::size_t index = 0; index < schedule.size(); ++index) {
        const auto& step = schedule[index];
        Fuzz::check(step.end <= text.size() && onBoundary(boundaries, step.end), "a step ending inside a character");
        if (index == 0) {
            Fuzz::check(step.time == 0, "a first step after 0");
            continue;
        }
        Fuzz::check(step.time >= schedule[index - 1].time && step.end >= schedule[index - 1].end, "a step going back");
    }
    if (!schedule.empty())
        Fuzz::check(schedule.back().time <= Typewriter::maxDuration, "a last step after 8 seconds");
    const std::size_t counts[] = { 0, 1, schedule.size() / 2, schedule.size(), schedule.size() + 1 };
    for (const std::size_t count : counts) {
        const auto revealed = Typewriter::revealedText(text, schedule, count);
        Fuzz::check(text.substr(0, revealed.size()) == revealed, "a revealed text that is no prefix of the reply");
    }
    // Each frame walks the whole schedule: frames at every step of a long reply would cost the
    // square of its length here, so a long one is checked at 64 of its steps spread over it, the
    // last among them.
    const std::size_t stride = std::max<std::size_t>(1, schedule.size() / 64);
    for (std::size_t index = 0; index < schedule.size(); index += stride) {
        const auto& step = index + stride >= schedule.size() ? schedule.back() : schedule[index];
        for (const double t : { step.time, step.time + 0.01, step.time + 0.1, step.time + 0.25 }) {
            const auto frame = Typewriter::frame(schedule, t);
            Fuzz::check(frame.revealed <= schedule.size(), "more steps revealed than there are");
            for (const double alpha : frame.wordAlphas)
                Fuzz::check(alpha >= 0 && alpha <= 1, "a word opacity outside 0...1");
            Fuzz::check(!frame.blockAlpha || (*frame.blockAlpha >= 0 && *frame.blockAlpha <= 1),
                "a block opacity outside 0...1");
        }
    }
    const auto words = Typewriter::tailWordRanges(text, 3);
    for (const auto& word : words)
        Fuzz::check(word.begin < word.end && word.end <= text.size(), "a tail word outside the text");
}

void checkBlocks(const std::vector<Markdown::Block>& blocks)
{
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const std::string id = "#" + std::to_string(index);
        const auto& block = blocks[index];
        if (const auto* heading = std::get_if<Markdown::Heading>(&block))
            Fuzz::check(heading->level >= 1 && heading->level <= 3, "a heading outside levels 1 to 3");
        if (const auto* table = std::get_if<Markdown::Table>(&block)) {
            Fuzz::check(!table->headers.empty(), "a table without headers");
            for (const auto& row : table->rows)
                Fuzz::check(row.size() == table->headers.size(), "a table row of another width");
        }
        if (const auto* email = std::get_if<Markdown::EmailDraftBlock>(&block)) {
            Fuzz::check(email->draft.id == id, "an e-mail draft not named by its position");
            Fuzz::check(!email->draft.subject.empty() && !email->draft.body.empty(), "an e-mail draft missing a field");
        }
        if (const auto* event = std::get_if<Markdown::EventDraftBlock>(&block)) {
            Fuzz::check(event->draft.id == id, "an event draft not named by its position");
            Fuzz::check(!event->draft.title.empty(), "an event draft without a title");
            for (const auto& attendee : event->draft.attendees)
                Fuzz::check(!attendee.empty() && attendee == ZibboCore::trimmedSpacesAndTabs(attendee),
                    "an attendee empty or untrimmed");
        }
        if (const auto* list = std::get_if<Markdown::BulletList>(&block))
            Fuzz::check(!list->items.empty(), "an empty bullet list");
        if (const auto* list = std::get_if<Markdown::NumberedList>(&block))
            Fuzz::check(!list->items.empty(), "an empty numbered list");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = Fuzz::bytes(data, size);

    const auto blocks = Markdown::parse(text);
    Fuzz::check(blocks == Markdown::parse(text), "the same text gave other blocks");
    checkBlocks(blocks);
    checkRuns(blocks);
    checkRun(text);
    checkReveal(text);
    if (text.find('\r') == std::string_view::npos) {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        Fuzz::check(Markdown::parse(crlf) == blocks, "\\r\\n line ends read differently from \\n");
    }

    (void)ZibboCore::ActionDraftParser::email(text, "#0");
    (void)ZibboCore::ActionDraftParser::event(text, "#0");

    // The latest date holds a fraction that its whole-second text leaves out.
    if (const auto date = ZibboCore::ActionDateParser::date(text); date && *date != Support::Date::latest()) {
        const auto again = ZibboCore::ActionDateParser::date(date->iso8601());
        Fuzz::check(again && *again == *date, "a date read back from its own text differs");
    }

    const auto entries = ZibboCore::RecipientListParser::split(text);
    for (const auto& entry : entries)
        Fuzz::check(
            !entry.empty() && entry == ZibboCore::trimmedSpacesAndTabs(entry) && entry.find(',') == std::string::npos,
            "a recipient entry empty, untrimmed or holding a comma");
    Fuzz::check(ZibboCore::RecipientListParser::invalidEntries(text).size() <= entries.size(),
        "more invalid entries than entries");
    return 0;
}
