#include "ZibboCore/ActionDrafts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Support/Json.h"
#include "Support/Text.h"

namespace ZibboCore {

using Support::Json::json;

namespace {

bool isSpaceOrTab(char32_t c)
{
    using Support::Text::WhitespaceSet;
    return c == U'\t'
        || (Support::Text::isWhitespace(c, WhitespaceSet::whitespaceAndNewlines) && !Support::Text::isLineBreak(c)
            && !(c >= 0x0A && c <= 0x0D));
}

// The JSON object of a fence's body; none for text that is not strict JSON or not an object.
std::optional<json> objectOf(std::string_view text)
{
    auto parsed = Support::Json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

const json* member(const json& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> stringMember(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// The string elements of an array, in order; nothing for any other value.
std::vector<std::string> stringList(const json& object, const char* key)
{
    std::vector<std::string> strings;
    const json* value = member(object, key);
    if (value == nullptr || !value->is_array())
        return strings;
    for (const json& element : *value) {
        if (element.is_string())
            strings.push_back(element.get<std::string>());
    }
    return strings;
}

// String members as they are, array members by their first element when that is a string.
DraftProvenance provenanceOf(const json& object)
{
    DraftProvenance provenance;
    const json* value = member(object, "provenance");
    if (value == nullptr || !value->is_object())
        return provenance;
    for (const auto& [key, entry] : value->items()) {
        if (entry.is_string())
            provenance[key] = entry.get<std::string>();
        else if (entry.is_array() && !entry.empty() && entry.front().is_string())
            provenance[key] = entry.front().get<std::string>();
    }
    return provenance;
}

std::optional<Support::Date> dateMember(const json& object, const char* key)
{
    auto text = stringMember(object, key);
    if (!text || text->empty())
        return std::nullopt;
    return ActionDateParser::date(*text);
}

// The integer part of a JSON number, clamped to what 64 bits hold.
std::optional<std::int64_t> wholeNumber(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    const double number = std::trunc(value->get<double>());
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double bound = 9223372036854775808.0;
    if (number >= bound)
        return std::numeric_limits<std::int64_t>::max();
    if (number <= -bound)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

std::optional<int> digitsAt(std::string_view text, std::size_t offset, std::size_t count)
{
    int value = 0;
    for (std::size_t index = offset; index < offset + count; ++index) {
        const char c = text[index];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

} // namespace

std::string trimmedSpacesAndTabs(std::string_view text)
{
    // Most lines begin and end in ASCII: trim those bytes directly, and read code points only
    // when a non-ASCII byte meets the edge.
    std::size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    std::size_t last = text.size();
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    const bool asciiEdges = first == last
        || (static_cast<unsigned char>(text[first]) < 0x80 && static_cast<unsigned char>(text[last - 1]) < 0x80);
    if (asciiEdges)
        return std::string(text.substr(first, last - first));

    const std::u32string points = Support::Text::codePoints(text);
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && isSpaceOrTab(points[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(points[end - 1]))
        --end;
    if (begin == 0 && end == points.size())
        return std::string(text);
    return Support::Text::utf8(std::u32string_view(points).substr(begin, end - begin));
}

// ---- EventDraft, EmailDraft -------------------------------------------------------------------

Support::Date EventDraft::effectiveEnd(
    Support::Date start, const std::optional<Support::Date>& end, const std::optional<std::int64_t>& durationMinutes)
{
    if (end && *end > start)
        return *end;
    if (durationMinutes)
        return start.addingSeconds(static_cast<double>(std::max<std::int64_t>(*durationMinutes, 1)) * 60.0);
    return start.addingSeconds(1800);
}

namespace {

std::optional<std::string> provenanceValue(const DraftProvenance& provenance, const std::string& key)
{
    auto found = provenance.find(key);
    if (found == provenance.end())
        return std::nullopt;
    return found->second;
}

bool anyOtherThanMe(const std::vector<std::string>& addresses)
{
    return std::any_of(addresses.begin(), addresses.end(), [](const std::string& address) { return address != "me"; });
}

} // namespace

bool EventDraft::attendeesNeedReview(
    const std::vector<Store::ZibboSource>& citedSources, Store::RecordingStore& recordings) const
{
    return attendeesNeedReview(citedSources, DraftGrounding::recordingTextIn(recordings));
}

bool EventDraft::attendeesNeedReview(
    const std::vector<Store::ZibboSource>& citedSources, const RecordingTextReader& recordingText) const
{
    if (!anyOtherThanMe(attendees))
        return false;
    return !DraftGrounding::isGrounded(
        provenanceValue(provenance, "attendees"), attendees, citedSources, recordingText);
}

bool EmailDraft::recipientsNeedReview(
    const std::vector<Store::ZibboSource>& citedSources, Store::RecordingStore& recordings) const
{
    return recipientsNeedReview(citedSources, DraftGrounding::recordingTextIn(recordings));
}

bool EmailDraft::recipientsNeedReview(
    const std::vector<Store::ZibboSource>& citedSources, const RecordingTextReader& recordingText) const
{
    if (!anyOtherThanMe(to))
        return false;
    return !DraftGrounding::isGrounded(provenanceValue(provenance, "to"), to, citedSources, recordingText);
}

// ---- ActionDraftParser ------------------------------------------------------------------------

std::optional<EventDraft> ActionDraftParser::event(std::string_view jsonText, const std::string& id)
{
    const auto object = objectOf(jsonText);
    if (!object)
        return std::nullopt;
    auto title = stringMember(*object, "title");
    if (!title || title->empty())
        return std::nullopt;

    std::vector<std::string> attendees;
    for (const std::string& entry : stringList(*object, "attendees")) {
        std::string trimmed = trimmedSpacesAndTabs(entry);
        if (!trimmed.empty())
            attendees.push_back(std::move(trimmed));
    }
    return EventDraft {
        .id = id,
        .title = std::move(*title),
        .start = dateMember(*object, "start"),
        .end = dateMember(*object, "end"),
        .durationMinutes = wholeNumber(*object, "durationMinutes"),
        .notes = stringMember(*object, "notes").value_or(""),
        .attendees = std::move(attendees),
        .provenance = provenanceOf(*object),
    };
}

std::optional<EmailDraft> ActionDraftParser::email(std::string_view jsonText, const std::string& id)
{
    const auto object = objectOf(jsonText);
    if (!object)
        return std::nullopt;
    auto subject = stringMember(*object, "subject");
    if (!subject || subject->empty())
        return std::nullopt;
    auto body = stringMember(*object, "body");
    if (!body || body->empty())
        return std::nullopt;
    return EmailDraft {
        .id = id,
        .to = stringList(*object, "to"),
        .subject = std::move(*subject),
        .body = std::move(*body),
        .provenance = provenanceOf(*object),
    };
}

// ---- ActionDateParser -------------------------------------------------------------------------

std::optional<Support::Date> ActionDateParser::date(std::string_view input)
{
    const std::string text = Support::Text::trimmed(input);
    // "YYYY-MM-DDTHH:MM:SS" then "Z" (20 bytes) or "±HH:MM" (25 bytes).
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    const auto hour = digitsAt(text, 11, 2);
    const auto minute = digitsAt(text, 14, 2);
    const auto second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59
        || *second > 59)
        return std::nullopt;

    std::int64_t offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z')
            return std::nullopt;
    } else {
        const char sign = text[19];
        if ((sign != '+' && sign != '-') || text[22] != ':')
            return std::nullopt;
        const auto offsetHours = digitsAt(text, 20, 2);
        const auto offsetMinutes = digitsAt(text, 23, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    }
    const std::int64_t seconds
        = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 + *hour * 3600
        + *minute * 60 + *second - offsetSeconds;
    // At most about 2.5e11 seconds either way: no overflow in microseconds; the date clamps.
    return Support::Date::fromMicrosecondsSince1970(seconds * 1'000'000);
}

// ---- RecipientListParser ----------------------------------------------------------------------

std::vector<std::string> RecipientListParser::split(std::string_view text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::string entry = trimmedSpacesAndTabs(text.substr(start, comma - start));
        if (!entry.empty())
            entries.push_back(std::move(entry));
        start = comma + 1;
    }
    return entries;
}

bool RecipientListParser::isValidAddress(std::string_view entry)
{
    using Support::Text::WhitespaceSet;
    for (char32_t c : Support::Text::codePoints(entry)) {
        if (Support::Text::isWhitespace(c, WhitespaceSet::whiteSpace)
            || Support::Text::isWhitespace(c, WhitespaceSet::whitespaceAndNewlines))
            return false;
    }
    const std::size_t at = entry.find('@');
    if (at == std::string_view::npos || entry.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view local = entry.substr(0, at);
    const std::string_view domain = entry.substr(at + 1);
    return !local.empty() && domain.find('.') != std::string_view::npos && domain.front() != '.'
        && domain.back() != '.';
}

std::vector<std::string> RecipientListParser::invalidEntries(std::string_view text)
{
    std::vector<std::string> invalid;
    for (std::string& entry : split(text)) {
        if (entry != "me" && !isValidAddress(entry))
            invalid.push_back(std::move(entry));
    }
    return invalid;
}

// ---- DraftGrounding ---------------------------------------------------------------------------

namespace {

// Characters that continue an address on either side: letters, marks, numbers and the
// punctuation addresses are made of.
bool continuesAddress(char32_t c)
{
    return Support::Text::isLetter(c) || Support::Text::isMark(c) || Support::Text::isNumber(c) || c == U'_'
        || c == U'%' || c == U'+' || c == U'-' || c == U'@' || c == U'.';
}

} // namespace

bool DraftGrounding::addressOccurs(std::string_view address, std::string_view text)
{
    const std::u32string wanted = Support::Text::codePoints(Support::Text::caseFolded(address));
    const std::u32string haystack = Support::Text::codePoints(Support::Text::caseFolded(text));
    if (wanted.empty())
        return false;
    for (std::size_t at = haystack.find(wanted); at != std::u32string::npos; at = haystack.find(wanted, at + 1)) {
        const std::size_t after = at + wanted.size();
        const bool openBefore = at == 0 || !continuesAddress(haystack[at - 1]);
        // A full stop right after the address ends a sentence unless the address goes on.
        bool openAfter = after == haystack.size() || !continuesAddress(haystack[after]);
        if (!openAfter && haystack[after] == U'.')
            openAfter = after + 1 == haystack.size() || !continuesAddress(haystack[after + 1]);
        if (openBefore && openAfter)
            return true;
    }
    return false;
}

bool DraftGrounding::isGrounded(const std::optional<std::string>& provenanceValue,
    const std::vector<std::string>& addresses, const std::vector<Store::ZibboSource>& citedSources,
    Store::RecordingStore& recordings)
{
    return isGrounded(provenanceValue, addresses, citedSources, recordingTextIn(recordings));
}

bool DraftGrounding::isGrounded(const std::optional<std::string>& provenanceValue,
    const std::vector<std::string>& addresses, const std::vector<Store::ZibboSource>& citedSources,
    const RecordingTextReader& recordingText)
{
    if (!provenanceValue || !provenanceValue->starts_with(groundedPrefix))
        return false;
    const std::string id = Support::Text::trimmed(std::string_view(*provenanceValue).substr(groundedPrefix.size()));
    const bool cited = std::any_of(
        citedSources.begin(), citedSources.end(), [&](const Store::ZibboSource& source) { return source.id == id; });
    if (id.empty() || !cited || !recordingText)
        return false;

    std::optional<std::string> text;
    try {
        text = recordingText(id);
    } catch (const std::exception&) {
        return false;
    }
    if (!text)
        return false;
    return std::all_of(addresses.begin(), addresses.end(), [&](const std::string& address) {
        return address == "me" || addressOccurs(trimmedSpacesAndTabs(address), *text);
    });
}

RecordingTextReader DraftGrounding::recordingTextIn(Store::RecordingStore& recordings)
{
    return [&recordings](const std::string& id) -> std::optional<std::string> {
        const std::optional<AppCore::Recording> recording = recordings.recording(id);
        if (!recording)
            return std::nullopt;
        std::string text = recording->title.value_or("");
        text += "\n" + recording->transcript;
        text += "\n" + recording->notes.value_or("");
        text += "\n" + recording->summary.value_or("");
        return text;
    };
}

} // namespace ZibboCore
