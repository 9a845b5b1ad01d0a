#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "CorvelleApp/ICSInvite.h"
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
    EXPECT_NE(std::find(all.begin(), all.end(), "DESCRIPTION:one\\ntwo\\nthree\rfour"), all.end());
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

TEST(ICSInvite, RefusesAFolderThatIsALink)
{
    TestSupport::ScratchFolder scratch("ics");
    std::filesystem::create_directory(scratch / "elsewhere");
    std::filesystem::create_directory_symlink(scratch / "elsewhere", scratch / "voxlet-invites");
    EXPECT_FALSE(ICSInvite::write("x", "id", scratch / "voxlet-invites"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "elsewhere"));
}
