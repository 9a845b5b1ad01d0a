#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "CorvelleApp/Desktop/ICSInvite.h"
#include "Support/Text.h"
#include "TestSupport/ScratchFolder.h"

using CorvelleApp::EventDraft;
namespace ICSInvite = CorvelleApp::ICSInvite;

namespace {

// 4 March 2025 15:30:00 UTC.
const Support::Date start = Support::Date::fromSecondsSince1970(1741102200);
const Support::Date stamp = Support::Date::fromSecondsSince1970(1741000000);

EventDraft draft()
{
    EventDraft event;
    event.id = "abc 1/2";
    event.title = "Sync";
    event.start = start;
    event.attendees = { "ana@example.com" };
    return event;
}

// The content lines of a calendar text, unfolded.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto end = text.find("\r\n", begin);
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.front() == ' ' && !out.empty()) {
            out.back() += line.substr(1);
        } else {
            out.push_back(line);
        }
        begin = end + 2;
    }
    return out;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ICSInvite, WritesTheLinesInOrderWithCRLFAfterTheLast)
{
    auto event = draft();
    event.notes = "Agenda";
    const auto text = ICSInvite::text(event, std::string("me@example.com"), stamp);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//voxlet//Zibbo Actions//EN\r\nCALSCALE:GREGORIAN\r\n"
        "BEGIN:VEVENT\r\nUID:abc-1-2@voxlet\r\nDTSTAMP:20250303T110640Z\r\nDTSTART:20250304T153000Z\r\n"
        "DTEND:20250304T160000Z\r\nSUMMARY:Sync\r\nDESCRIPTION:Agenda\r\nORGANIZER:mailto:me@example.com\r\n"
        "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP\r\n"
        " =TRUE:mailto:ana@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(ICSInvite, GivesNoTextWithoutAStart)
{
    auto event = draft();
    event.start.reset();
    EXPECT_FALSE(ICSInvite::text(event, std::nullopt, stamp));
    EXPECT_FALSE(ICSInvite::eventText(event, "", stamp));
}

TEST(ICSInvite, EscapesSummaryAndDescriptionText)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        { "a\\b", "a\\\\b" },
        { "a;b", "a\\;b" },
        { "a,b", "a\\,b" },
        { "a\r\nb", "a\\nb" },
        { "a\nb", "a\\nb" },
        { "a\rb", "a\rb" },
        { "\\;,", "\\\\\\;\\," },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ICSInvite::escapeText(c.in), c.out) << c.in;
    }
    auto event = draft();
    event.title = "Plan, review; ship\\";
    event.notes = "one\r\ntwo\nthree\rfour";
    const auto all = lines(*ICSInvite::text(event, std::nullopt, stamp));
    EXPECT_NE(std::find(all.begin(), all.end(), "SUMMARY:Plan\\, review\\; ship\\\\"), all.end());
    // A lone CR is no line break: it goes with the other control characters.
    EXPECT_NE(std::find(all.begin(), all.end(), "DESCRIPTION:one\\ntwo\\nthreefour"), all.end());
}

TEST(ICSInvite, RemovesEveryControlCharacterButTheTabFromTheTitleAndTheNotes)
{
    using namespace std::string_literals;
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        { "Sync\0now"s, "Syncnow" },
        { "a\rb", "ab" },
        { "a\r\nb", "a\nb" },
        { "a\r\r\nb\n\rc", "a\nb\nc" },
        { "tab\there", "tab\there" },
        { "\x01\x07\x08\x0B\x0C\x1B[31mred\x1F\x7F", "[31mred" },
        // C1 controls (NEL, CSI) go, other characters stay, ill-formed bytes read as U+FFFD.
        { "a\u0085b\u009Bc\u00A0d", "abc\u00A0d" },
        { "caf\xC3\xA9 \xFF", "café \uFFFD" },
        { "\u2028", "\u2028" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ICSInvite::withoutControlCharacters(c.in), c.out) << ::testing::PrintToString(c.in);
    }

    // In the invite and in the plain event, every text property is written clean: a NUL in the
    // title made a calendar reader find no event at all.
    auto event = draft();
    event.title = "Sync\0\x1B\rnow\tthen"s;
    event.notes = "one\rtwo\x7F\u0085\r\nthree\0"s;
    const auto invite = *ICSInvite::text(event, std::nullopt, stamp);
    const auto plain = *ICSInvite::eventText(event, event.notes + "\n\nInvitees: a\0@x.org"s, stamp);
    for (const auto& text : { invite, plain }) {
        const auto all = lines(text);
        EXPECT_NE(std::find(all.begin(), all.end(), "SUMMARY:Syncnow\tthen"), all.end()) << text;
        const auto description
            = std::find_if(all.begin(), all.end(), [](const auto& l) { return l.starts_with("DESCRIPTION:"); });
        ASSERT_NE(description, all.end());
        EXPECT_TRUE(description->starts_with("DESCRIPTION:onetwo\\nthree")) << *description;
        // Nothing but the line ends' CR LF pairs and the tab is a control character.
        std::string rest = text;
        for (auto at = rest.find("\r\n"); at != std::string::npos; at = rest.find("\r\n", at)) {
            rest.erase(at, 2);
        }
        std::erase(rest, '\t');
        EXPECT_FALSE(ICSInvite::hasControlCharacter(rest)) << ::testing::PrintToString(rest);
    }
    EXPECT_NE(lines(plain).end(),
        std::find(lines(plain).begin(), lines(plain).end(), "DESCRIPTION:onetwo\\nthree\\n\\nInvitees: a@x.org"));
    // Notes of control characters alone write no description.
    event.notes = "\r\x7F"s;
    const auto bare = lines(*ICSInvite::text(event, std::nullopt, stamp));
    EXPECT_EQ(std::count_if(bare.begin(), bare.end(), [](const auto& l) { return l.starts_with("DESCRIPTION"); }), 0);
}

TEST(ICSInvite, FoldsAt74OctetsWithoutSplittingACharacter)
{
    const std::string a74(74, 'a');
    const struct {
        std::string line;
        std::string folded;
    } cases[] = {
        { a74, a74 },
        { a74 + "b", a74 + "\r\n b" },
        // A two-octet character that would make 75 moves whole to the next line.
        { std::string(73, 'a') + "é", std::string(73, 'a') + "\r\n é" },
        { std::string(72, 'a') + "é", std::string(72, 'a') + "é" },
        // A four-octet character at the limit.
        { std::string(71, 'a') + "😀", std::string(71, 'a') + "\r\n 😀" },
        { std::string(70, 'a') + "😀", std::string(70, 'a') + "😀" },
        // A continuation line holds 73 octets after its space.
        { std::string(74 + 74, 'a'), a74 + "\r\n " + std::string(73, 'a') + "\r\n a" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ICSInvite::foldLine(c.line), c.folded) << c.line.size();
    }
}

TEST(ICSInvite, FoldsALongClusterBetweenItsCodePointsAndNeverInsideOne)
{
    std::string marks;
    for (int i = 0; i < 40; ++i) {
        marks += "\xCC\x81"; // a combining acute accent, two octets
    }
    std::string family;
    for (int i = 0; i < 12; ++i) {
        family += i == 0 ? "👩" : "\u200D👩"; // one cluster of 4 + 11 × 7 octets
    }
    const std::string lines[] = {
        "e" + marks,
        std::string(70, 'a') + "e" + marks + "b",
        "SUMMARY:" + family + family,
        std::string(3, 'x') + "e" + marks + marks + marks,
    };
    for (const auto& line : lines) {
        const auto folded = ICSInvite::foldLine(line);
        std::string joined;
        std::size_t begin = 0;
        int physical = 0;
        while (begin <= folded.size()) {
            const auto end = std::min(folded.find("\r\n", begin), folded.size());
            const auto piece = folded.substr(begin, end - begin);
            EXPECT_LE(piece.size(), 74u) << line.size();
            EXPECT_FALSE(piece.empty()) << line.size();
            // Each physical line is whole UTF-8: it never starts on a continuation octet.
            const auto content = physical == 0 ? piece : piece.substr(1);
            ASSERT_FALSE(content.empty());
            EXPECT_NE(static_cast<unsigned char>(content.front()) & 0xC0, 0x80) << physical;
            EXPECT_EQ(Support::Text::utf8(Support::Text::codePoints(content)), content) << physical;
            if (physical > 0) {
                EXPECT_EQ(piece.front(), ' ');
            }
            joined += content;
            ++physical;
            begin = end + 2;
        }
        EXPECT_EQ(joined, line);
        EXPECT_GT(physical, 1);
    }
    // A cluster that fits on a line of its own still moves whole.
    const std::string short_cluster = "e\xCC\x81\xCC\x81";
    EXPECT_EQ(
        ICSInvite::foldLine(std::string(70, 'a') + short_cluster), std::string(70, 'a') + "\r\n " + short_cluster);
}

TEST(ICSInvite, MakesAUidTokenOfLettersAndNumbers)
{
    const struct {
        std::string id;
        std::string token;
    } cases[] = {
        { "abc 1/2", "abc-1-2" },
        { "", "" },
        { "#2", "-2" },
        { "Café٣", "Café٣" },
        { "e\xCC\x81x", "e\xCC\x81x" },
        { "a\r\nb", "a-b" },
        { "👍🏽", "-" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ICSInvite::uidToken(c.id), c.token) << c.id;
    }
    auto event = draft();
    event.id = "";
    EXPECT_EQ(lines(*ICSInvite::text(event, std::nullopt, stamp))[5], "UID:@voxlet");
}

TEST(ICSInvite, WritesADescriptionOnlyForNotesThatAreNotEmpty)
{
    auto event = draft();
    event.notes = "";
    auto all = lines(*ICSInvite::text(event, std::nullopt, stamp));
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& l) { return l.rfind("DESCRIPTION", 0) == 0; }), 0);
    event.notes = " ";
    all = lines(*ICSInvite::text(event, std::nullopt, stamp));
    EXPECT_NE(std::find(all.begin(), all.end(), "DESCRIPTION: "), all.end());
}

TEST(ICSInvite, LeavesOutEmptyAddressesAndAddressesThatWouldAddAProperty)
{
    const std::string attendee
        = "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:";
    const struct {
        std::optional<std::string> organizer;
        std::vector<std::string> attendees;
        std::vector<std::string> expected;
    } cases[] = {
        { std::string(""), { "a@x.org", "", "b@x.org" }, { attendee + "a@x.org", attendee + "b@x.org" } },
        { std::nullopt, {}, {} },
        { std::string("me@x.org"), { "me@x.org" }, { "ORGANIZER:mailto:me@x.org", attendee + "me@x.org" } },
        { std::string("me@x.org\r\nATTENDEE:mailto:evil@x.org"), { "a@x.org" }, { attendee + "a@x.org" } },
        { std::string("me@x.org"), { "a@x.org\nDESCRIPTION:spoof", "c@x.org\t", " B@X.org " },
            { "ORGANIZER:mailto:me@x.org", attendee + " B@X.org " } },
    };
    for (const auto& c : cases) {
        auto event = draft();
        event.attendees = c.attendees;
        const auto all = lines(*ICSInvite::text(event, c.organizer, stamp));
        std::vector<std::string> people;
        for (const auto& line : all) {
            if (line.rfind("ORGANIZER", 0) == 0 || line.rfind("ATTENDEE", 0) == 0) {
                people.push_back(line);
            }
        }
        EXPECT_EQ(people, c.expected);
        EXPECT_EQ(std::count(all.begin(), all.end(), "DESCRIPTION:spoof"), 0);
        EXPECT_EQ(all.back(), "END:VCALENDAR");
        EXPECT_EQ(all[all.size() - 2], "END:VEVENT");
    }
}

TEST(ICSInvite, EndsTheEventByTheEndRules)
{
    const struct {
        std::optional<double> endOffset;
        std::optional<std::int64_t> minutes;
        std::string dtend;
    } cases[] = {
        { 3600, std::nullopt, "DTEND:20250304T163000Z" },
        { 0, std::nullopt, "DTEND:20250304T160000Z" },
        { -60, std::nullopt, "DTEND:20250304T160000Z" },
        { std::nullopt, 45, "DTEND:20250304T161500Z" },
        { -60, 0, "DTEND:20250304T153100Z" },
        { std::nullopt, -5, "DTEND:20250304T153100Z" },
        { 60, 90, "DTEND:20250304T153100Z" },
    };
    for (const auto& c : cases) {
        auto event = draft();
        if (c.endOffset) {
            event.end = start.addingSeconds(*c.endOffset);
        }
        event.durationMinutes = c.minutes;
        EXPECT_EQ(lines(*ICSInvite::text(event, std::nullopt, stamp))[8], c.dtend);
    }
}

TEST(ICSInvite, WritingTheSameDraftTwiceReplacesOnePrivateFile)
{
    TestSupport::ScratchFolder scratch("ics");
    const auto folder = scratch / "cache" / "Corvelle" / "voxlet-invites";
    const auto first = ICSInvite::write("one\r\n", "abc 1/2", folder);
    const auto second = ICSInvite::write("two\r\n", "abc 1/2", folder);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(first->filename(), "invite-abc-1-2.ics");
    EXPECT_EQ(readFile(*second), "two\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    struct stat info { };
    ASSERT_EQ(::stat(second->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ICSInvite, RemovesOnlyItsOwnFilesWrittenBeforeTheGivenTime)
{
    TestSupport::ScratchFolder scratch("ics");
    const auto folder = scratch / "voxlet-invites";
    ASSERT_TRUE(ICSInvite::write("x", "fresh", folder));
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto old = now - std::chrono::minutes(10);
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        { "invite-old.ics", true },
        { "event-old.ics", true },
        { ".invite-Ab12Cd", true },
        { "notes.txt", false },
        { "invite-old.ics.seen", false },
    };
    for (const auto& c : cases) {
        std::ofstream(folder / c.name) << "x";
        std::filesystem::last_write_time(folder / c.name, old);
    }
    std::filesystem::create_directory(scratch / "elsewhere");
    std::ofstream(scratch / "elsewhere" / "target.ics") << "x";
    std::filesystem::last_write_time(scratch / "elsewhere" / "target.ics", old);
    std::filesystem::create_symlink(scratch / "elsewhere" / "target.ics", folder / "invite-link.ics");

    EXPECT_EQ(ICSInvite::removeFilesWrittenBefore(folder, now - std::chrono::minutes(5)), 3u);
    for (const auto& c : cases) {
        EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "invite-fresh.ics"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "invite-link.ics"));
    EXPECT_TRUE(std::filesystem::exists(scratch / "elsewhere" / "target.ics"));
    // A folder that is a link is not looked into.
    std::filesystem::create_directory_symlink(folder, scratch / "linked-invites");
    EXPECT_EQ(ICSInvite::removeFilesWrittenBefore(scratch / "linked-invites", now + std::chrono::hours(1)), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "invite-fresh.ics"));
}

TEST(ICSInvite, RefusesAFolderThatIsALink)
{
    TestSupport::ScratchFolder scratch("ics");
    std::filesystem::create_directory(scratch / "elsewhere");
    std::filesystem::create_directory_symlink(scratch / "elsewhere", scratch / "voxlet-invites");
    EXPECT_FALSE(ICSInvite::write("x", "id", scratch / "voxlet-invites"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "elsewhere"));
}
