// The assistant's replies as the reply view reads them: the Markdown blocks with their fenced
// drafts, the drafts' JSON, the one accepted date-time form and the recipients field. Nothing
// escapes, the same text gives the same blocks, "\r\n" reads as "\n", every block keeps the
// shape the parser's header promises, and a date read back from its own text is the same date.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzCheck.h"
#include "ZibboCore/ActionDrafts.h"
#include "ZibboCore/ZibboMarkdown.h"

namespace Markdown = ZibboCore::ZibboMarkdown;

namespace {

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
