#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/CallWeavePrivate.h"

// Named, so the unity build keeps these helpers apart from other suites'.
namespace CallWeaveTestSupport {

using namespace ChannelsKit;
namespace detail = ChannelsKit::CallWeave::detail;
using Track = RecordingSegment::Track;
using Kind = WeaveMode::Kind;

RecordingSegment self(double t0, double t1, std::string text)
{
    return { t0, t1, Track::self_, std::move(text) };
}
RecordingSegment far(double t0, double t1, std::string text)
{
    return { t0, t1, Track::far, std::move(text) };
}
WeaveContribution side(std::string rec, std::string member, std::vector<RecordingSegment> segments,
    std::optional<double> offset = 0.0, bool approx = false, std::string name = "")
{
    return { std::move(rec), std::move(member), std::move(name), std::move(segments), offset, approx };
}
WovenTranscript weave(const std::vector<WeaveContribution>& sides, const std::vector<std::string>& participants = {},
    const std::map<std::string, std::string>& names = {})
{
    return CallWeave::weave(sides, participants, names);
}
std::vector<std::string> texts(const WovenTranscript& transcript)
{
    std::vector<std::string> out;
    for (const WovenLine& line : transcript.lines)
        out.push_back(line.text);
    return out;
}
std::vector<std::string> labels(const WovenTranscript& transcript)
{
    std::vector<std::string> out;
    for (const WovenLine& line : transcript.lines)
        out.push_back(line.speakerLabel);
    return out;
}
double shiftOf(const std::vector<WeaveContribution>& sides, const std::string& rec)
{
    return detail::align(detail::normalized(sides)).shiftByRecording.at(rec);
}
bool approxOf(const std::vector<WeaveContribution>& sides, const std::string& rec)
{
    return detail::align(detail::normalized(sides)).approxByRecording.at(rec);
}

TEST(CallWeaveText, TokensKeepWordsWholeAndScoreAsMultisets)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    for (const Case& c : std::vector<Case> { { "Don't stop, 2 times!", { "don", "t", "stop", "2", "times" } },
             { "CAFE\xCC\x81 au lait", { "cafe\xCC\x81", "au", "lait" } }, { "  ", {} }, { "", {} },
             { "\xC3\x84RGER-Stra\xC3\x9F"
               "e",
                 { "\xC3\xA4rger",
                     "stra\xC3\x9F"
                     "e" } },
             { "a\xF0\x9F\x98\x80"
               "b",
                 { "a", "b" } },
             { "\xC4\xB0", { "i\xCC\x87" } } })
        EXPECT_EQ(detail::tokens(c.text), c.tokens) << c.text;

    EXPECT_NEAR(
        detail::overlapScore({ "the", "plan", "is", "the", "plan" }, { "the", "plan", "works" }), 2.0 / 3, 1e-12);
    EXPECT_EQ(detail::overlapScore({}, { "a" }), 0);
    EXPECT_EQ(detail::overlapScore({ "a", "b" }, { "b", "a", "c" }), 1);
    EXPECT_EQ(detail::overlapScore({ "a", "a" }, { "a", "b" }), 0.5);
}

TEST(CallWeaveText, MediansAndTimesUseATotalOrder)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(detail::median({}), 0);
    EXPECT_EQ(detail::median({ 300, 100 }), 200);
    EXPECT_EQ(detail::median({ 5, 1, 3 }), 3);
    EXPECT_EQ(detail::median({ nan, 1, 2 }), 2); // NaN sorts last, never undefined behaviour
    EXPECT_EQ(detail::wholeMs(nan), 0);
    EXPECT_EQ(detail::wholeMs(inf), 0);
    EXPECT_EQ(detail::wholeMs(-inf), 0);
    EXPECT_EQ(detail::wholeMs(1e300), 9'000'000'000'000'000);
    EXPECT_EQ(detail::wholeMs(-1e300), -9'000'000'000'000'000);
    EXPECT_EQ(detail::wholeMs(-1.9), -1);
    EXPECT_TRUE(detail::near(0, 1000, 1500, 2000));
    EXPECT_FALSE(detail::near(0, 1000, 1501, 2000));
    EXPECT_FALSE(detail::near(0, inf, 0, inf));
    EXPECT_FALSE(detail::near(-1.7e308, 1.7e308, -1.7e308, 1.7e308)); // the gap overflows
    EXPECT_FALSE(detail::near(nan, 1, 0, 1));
}

TEST(CallWeaveHash, WritesBitPatternsAndHashesWithFnv1a)
{
    EXPECT_EQ(detail::hashLine(side("r1", "m1", { self(0, 1500, "hi") }, std::nullopt)),
        "r1|m1|nil|0|0,4097700000000000,self,hi");
    EXPECT_EQ(detail::hashLine(side("r", "m", {}, 0.0, true)), "r|m|0|1|");
    EXPECT_EQ(detail::hashLine(side("r", "m", { self(1, 2, "a"), far(-0.0, 2, "b") }, 1.0)),
        "r|m|3ff0000000000000|0|3ff0000000000000,4000000000000000,self,a~8000000000000000,4000000000000000,far,b");
    EXPECT_EQ(detail::fnv1aHex(""), "cbf29ce484222325");
    EXPECT_EQ(detail::fnv1aHex("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(weave({}).inputsHash, "cbf29ce484222325");
}

TEST(CallWeaveHash, CoversEveryFieldButTheDisplayName)
{
    WeaveContribution base = side("r1", "m1", { self(0, 1500, "hi"), far(10, 20, "yo") }, 5.0, false, "Ann");
    std::string hash = weave({ base }).inputsHash;
    WeaveContribution renamed = base;
    renamed.displayName = "Someone else";
    EXPECT_EQ(weave({ renamed }).inputsHash, hash);

    std::vector<std::function<void(WeaveContribution&)>> changes {
        [](auto& c) { c.recordingID = "r2"; },
        [](auto& c) { c.memberID = "m2"; },
        [](auto& c) { c.clockOffsetMs = std::nullopt; },
        [](auto& c) { c.clockOffsetMs = 6.0; },
        [](auto& c) { c.timingApprox = true; },
        [](auto& c) { c.segments[0].t0 = 1; },
        [](auto& c) { c.segments[1].t1 = 21; },
        [](auto& c) { c.segments[0].track = Track::far; },
        [](auto& c) { c.segments[0].text = "ho"; },
        [](auto& c) { c.segments.pop_back(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        WeaveContribution changed = base;
        changes[i](changed);
        EXPECT_NE(weave({ changed }).inputsHash, hash) << i;
    }
    WeaveContribution zero = side("r", "m", {}, 0.0);
    WeaveContribution none = side("r", "m", {}, std::nullopt);
    EXPECT_NE(weave({ zero }).inputsHash, weave({ none }).inputsHash);
}

TEST(CallWeaveEntry, EmptySoloOrderAndDuplicateIds)
{
    WovenTranscript empty = weave({});
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.mode.kind, Kind::multi);
    EXPECT_TRUE(empty.speakers.empty());

    WovenTranscript solo = weave(
        { side("r1", "alice", { self(0, 1000, "hello there everyone"), far(3000, 4000, "a voice from the speakers") },
            std::nullopt, true, "Alice") });
    EXPECT_EQ(solo.mode.kind, Kind::solo);
    ASSERT_EQ(solo.lines.size(), 2u);
    EXPECT_EQ(solo.lines[0].speakerID, "alice");
    EXPECT_EQ(solo.lines[1].speakerID, std::nullopt);
    EXPECT_EQ(solo.lines[1].speakerLabel, "Guest");
    EXPECT_FALSE(solo.lines[0].approx);
    EXPECT_FALSE(solo.lines[1].approx);
    EXPECT_EQ(solo.speakers, (std::vector<std::string> { "Alice", "Guest" }));

    WeaveContribution a = side("a", "ma", { self(0, 1000, "one two three four") });
    WeaveContribution b = side("b", "mb", { self(5000, 6000, "five six seven eight") });
    WeaveContribution b2 = side("b", "mx", { self(0, 10, "other words entirely here") });
    EXPECT_EQ(weave({ a, b }), weave({ b, a }));
    EXPECT_EQ(weave({ b, a, b2 }), weave({ a, b }));
    EXPECT_NE(weave({ b2, a, b }), weave({ a, b }));

    WovenTranscript oneEmpty = weave({ a, side("c", "mc", {}) });
    EXPECT_EQ(oneEmpty.mode.kind, Kind::multi);
    EXPECT_EQ(texts(oneEmpty), (std::vector<std::string> { "one two three four" }));
}

// A's microphone and B's capture the same room; B also hears one remote member through far audio.
std::vector<RecordingSegment> roomTrack(int lengthen)
{
    std::vector<RecordingSegment> out;
    const char* said[] = { "we start with the budget today", "the numbers look better than march",
        "marketing wants two more people", "hiring is frozen until july", "so we wait for the review" };
    for (int i = 0; i < 5; ++i)
        out.push_back(self(i * 10000, i * 10000 + 3000 + lengthen, said[i]));
    return out;
}

TEST(CallWeaveEntry, TwoMembersInOneRoomAreWovenFromTheRecorderAlone)
{
    WeaveContribution a = side("a", "ma", roomTrack(0));
    WeaveContribution b = side("b", "mb", roomTrack(200));
    b.segments.push_back(far(60000, 62000, "this is the guest on the line"));
    WovenTranscript t = weave({ a, b }, { "ma", "mb" });
    EXPECT_EQ(t.mode.kind, Kind::inPerson);
    EXPECT_EQ(t.mode.recordedBy, "mb");
    EXPECT_EQ(t.mode, (WeaveMode { Kind::inPerson, "mb" }));
    EXPECT_NE(t.mode, (WeaveMode { Kind::inPerson, "ma" }));
    for (const WovenLine& line : t.lines) {
        EXPECT_FALSE(line.echoSuspect);
        EXPECT_TRUE(line.speakerID == "mb" || line.speakerLabel == "likely: ma") << line.text;
    }
    EXPECT_EQ(t.lines.back().text, "this is the guest on the line");
    EXPECT_EQ(t.lines.back().speakerLabel, "likely: ma");

    // Three duplicates are not enough.
    WeaveContribution a3 = a;
    WeaveContribution b3 = side("b", "mb", roomTrack(200));
    a3.segments.resize(3);
    b3.segments.resize(3);
    EXPECT_EQ(weave({ a3, b3 }).mode.kind, Kind::multi);
}

TEST(CallWeaveAlign, SingleRecordingAndMissingOffsets)
{
    std::vector<WeaveContribution> one { side("a", "ma", { self(0, 1, "x y z w") }, std::nullopt, true) };
    EXPECT_EQ(shiftOf(one, "a"), 0);
    EXPECT_FALSE(approxOf(one, "a"));

    const char* bSays = "the quarterly plan needs another careful review";
    const char* aSays = "then we should ask finance about it";
    WeaveContribution a = side("a", "ma", { far(17000, 19000, bSays), self(21000, 23000, aSays) }, 0.0);
    WeaveContribution b = side("b", "mb", { self(5000, 7000, bSays), far(9000, 11000, aSays) }, std::nullopt);
    EXPECT_EQ(shiftOf({ a, b }, "b"), 12000);
    WovenTranscript t = weave({ a, b });
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0].startMs, 17000);
    EXPECT_EQ(t.lines[0].speakerID, "mb");
    EXPECT_EQ(t.lines[1].speakerID, "ma");

    WeaveContribution bKnown = b;
    bKnown.clockOffsetMs = 0.0;
    EXPECT_EQ(shiftOf({ a, bKnown }, "b"), 0);
    EXPECT_EQ(weave({ a, bKnown }).lines.size(), 4u);

    // Two tokens never match, however alike.
    WeaveContribution aShort = side("a", "ma", { far(17000, 19000, "budget review") }, 0.0);
    WeaveContribution bShort = side("b", "mb", { self(5000, 7000, "budget review") }, std::nullopt);
    EXPECT_EQ(shiftOf({ aShort, bShort }, "b"), 0);
}

TEST(CallWeaveAlign, ShiftsAreMediansAndApproximateTimingNeedsThreeOffsets)
{
    auto sides = [](int matches, bool offsetKnown, bool approx) {
        WeaveContribution a = side("a", "ma", {}, 0.0);
        WeaveContribution b = side("b", "mb", {}, offsetKnown ? std::optional<double>(0.0) : std::nullopt, approx);
        const char* said[] = { "alpha bravo charlie delta", "echo foxtrot golf hotel", "india juliet kilo lima" };
        double shifts[] = { 100, 300, 200 };
        for (int i = 0; i < matches; ++i) {
            b.segments.push_back(self(i * 5000, i * 5000 + 1000, said[i]));
            a.segments.push_back(far(i * 5000 + shifts[i], i * 5000 + 1000, said[i]));
        }
        return std::vector<WeaveContribution> { a, b };
    };
    EXPECT_EQ(shiftOf(sides(2, true, false), "b"), 200);
    EXPECT_EQ(shiftOf(sides(3, true, false), "b"), 200);
    EXPECT_EQ(shiftOf(sides(1, true, false), "b"), 100);
    EXPECT_TRUE(approxOf(sides(2, true, true), "b"));
    EXPECT_FALSE(approxOf(sides(3, true, true), "b"));
    EXPECT_FALSE(approxOf(sides(2, false, false), "b"));
    EXPECT_FALSE(approxOf(sides(0, false, false), "b"));
    EXPECT_TRUE(approxOf(sides(0, true, true), "b"));
    EXPECT_FALSE(approxOf(sides(0, true, true), "a"));
    WovenTranscript t = weave(sides(2, true, true));
    ASSERT_FALSE(t.lines.empty());
    EXPECT_TRUE(t.lines[0].approx);
}

TEST(CallWeaveAlign, RoomDuplicatesNeedTheSameWordsWithinHalfASecondAcrossRecordings)
{
    struct Case {
        const char* name;
        double bStart;
        std::string bText;
        bool sameRecording;
        bool duplicate;
    };
    std::string said = "the launch moves to next week";
    for (const Case& c :
        std::vector<Case> { { "overlapping", 500, said, false, true }, { "500 ms apart", 2500, said, false, true },
            { "501 ms apart", 2501, said, false, false }, { "two tokens", 0, "launch moves", false, false },
            { "other words", 0, "the budget is done now", false, false }, { "one recording", 0, said, true, false } }) {
        std::string aText = c.bText == "launch moves" ? "launch moves" : said;
        WeaveContribution a = side("a", "ma", { self(0, 2000, aText) });
        if (c.sameRecording)
            a.segments.push_back(self(c.bStart, c.bStart + 2000, c.bText));
        WeaveContribution b = side("b", "mb",
            c.sameRecording ? std::vector<RecordingSegment> {}
                            : std::vector { self(c.bStart, c.bStart + 2000, c.bText) });
        auto list = detail::normalized({ a, b });
        detail::Alignment alignment = detail::align(list);
        EXPECT_EQ(detail::findDuplicates(alignment.segments).keys.size(), c.duplicate ? 2u : 0u) << c.name;
    }
}

TEST(CallWeaveAssemble, GuestLabelsFollowTheAbsentParticipants)
{
    WeaveContribution a = side("a", "ma", { far(0, 1000, "someone unknown is talking") });
    WeaveContribution b = side("b", "mb", { self(5000, 6000, "and I answer them now") });
    struct Case {
        std::vector<std::string> participants;
        std::map<std::string, std::string> names;
        std::string guest;
    };
    for (const Case& c : std::vector<Case> { { { "ma", "mb", "charlie-id-long" }, {}, "likely: charlie-" },
             { { "ma", "mb", "cid" }, { { "cid", "Charlie" } }, "likely: Charlie" },
             { { "ma", "mb", "cid", "cid" }, {}, "likely: cid" }, { {}, {}, "Guest" }, { { "ma", "mb" }, {}, "Guest" },
             { { "ma", "x", "y" }, {}, "Guest" } }) {
        WovenTranscript t = weave({ a, b }, c.participants, c.names);
        ASSERT_EQ(t.lines.size(), 2u);
        EXPECT_EQ(t.lines[0].speakerLabel, c.guest);
    }
}

TEST(CallWeaveAssemble, MemberLabelsComeFromNamesThenDisplayNamesThenTheId)
{
    struct Case {
        std::string displayName;
        std::map<std::string, std::string> names;
        std::string label;
    };
    for (const Case& c : std::vector<Case> { { "Ann", { { "member-0123456789", "Annie" } }, "Annie" },
             { "Ann", { { "member-0123456789", "" } }, "Ann" }, { "ann@example.com", {}, "ann" },
             { "", {}, "member-0" }, { "", { { "other", "Bob" } }, "member-0" } }) {
        WovenTranscript t = weave(
            { side("r", "member-0123456789", { self(0, 1, "hello") }, 0.0, false, c.displayName) }, {}, c.names);
        ASSERT_EQ(t.lines.size(), 1u);
        EXPECT_EQ(t.lines[0].speakerLabel, c.label) << c.displayName;
    }
}

TEST(CallWeaveAssemble, KeepsOneCopyOfEachUtterance)
{
    // A duplicate pair: the longer capture stays, marked as an echo.
    WovenTranscript pair = weave({ side("a", "ma", { self(0, 2000, "we ship the beta on monday") }),
        side("b", "mb", { self(100, 2000, "we ship the beta on monday morning") }) });
    ASSERT_EQ(pair.lines.size(), 1u);
    EXPECT_EQ(pair.lines[0].text, "we ship the beta on monday morning");
    EXPECT_EQ(pair.lines[0].speakerID, "mb");
    EXPECT_TRUE(pair.lines[0].echoSuspect);
    WovenTranscript equal = weave({ side("b", "mb", { self(100, 2000, "we ship the beta") }),
        side("a", "ma", { self(0, 2000, "We ship the beta") }) });
    ASSERT_EQ(equal.lines.size(), 1u);
    EXPECT_EQ(equal.lines[0].speakerID, "ma");

    // B's words on A's far track give no guest line.
    WovenTranscript heard = weave({ side("a", "ma", { far(0, 2000, "the demo went really well") }),
        side("b", "mb", { self(0, 2000, "the demo went really well") }) });
    EXPECT_EQ(labels(heard), (std::vector<std::string> { "mb" }));

    // One guest on both far tracks: one guest line, from the longer capture.
    WovenTranscript guest = weave({ side("a", "ma", { far(0, 2000, "hello from the client side") }),
        side("b", "mb", { far(300, 2000, "hello from the client side today") }) });
    EXPECT_EQ(texts(guest), (std::vector<std::string> { "hello from the client side today" }));

    // A short guest segment is never filtered or merged.
    WovenTranscript shortGuest = weave({ side("a", "ma", { far(0, 500, "yes sure") }),
        side("b", "mb", { far(0, 500, "yes sure"), self(0, 500, "yes sure") }) });
    EXPECT_EQ(shortGuest.lines.size(), 2u);
}

TEST(CallWeaveAssemble, OrdersAndJoinsSpans)
{
    std::vector<RecordingSegment> a {
        self(0, 1000, "first thing I say today"),
        self(5000, 5100, "ok"), // short: joins across any gap
        self(7200, 8000, "after a long pause here"), // 2100 ms gap: new line
        self(8100, 9000, "and more of the same"),
        self(9500, 9600, "   "),
    };
    WovenTranscript t = weave({ side("a", "ma", a, 0.0, false, "Ann") });
    EXPECT_EQ(texts(t),
        (std::vector<std::string> { "first thing I say today ok", "after a long pause here and more of the same" }));

    WovenTranscript between
        = weave({ side("a", "ma", { self(0, 1000, "one two three"), self(2500, 2600, "seven eight nine") }),
            side("b", "mb", { self(1200, 1300, "four five six") }) });
    EXPECT_EQ(texts(between), (std::vector<std::string> { "one two three", "four five six", "seven eight nine" }));

    WovenTranscript blank = weave({ side("a", "ma", { self(0, 10, " \n ") }) });
    ASSERT_EQ(blank.lines.size(), 1u);
    EXPECT_EQ(blank.lines[0].text, "");

    // Equal starts: smaller speaker key first; one speaker, smaller recording id first.
    WovenTranscript ties = weave({ side("b", "zed", { self(0, 10, "zed says something") }),
        side("c", "amy", { self(0, 10, "amy answers quickly") }) });
    EXPECT_EQ(labels(ties), (std::vector<std::string> { "amy", "zed" }));
    WovenTranscript sameSpeaker = weave({ side("y", "amy", { self(0, 10, "second recording talking") }),
        side("x", "amy", { self(0, 10, "first recording speaking") }) });
    EXPECT_EQ(texts(sameSpeaker), (std::vector<std::string> { "first recording speaking second recording talking" }));
}

// Without the mend, the second sentence merges into the first.
TEST(CallWeaveMends, AGuestsRepeatedSentenceOnOneTrackStays)
{
    WovenTranscript t = weave(
        { side("a", "ma",
              { far(0, 1800, "we need the report by friday"), far(2000, 3800, "we need the slides by friday") }),
            side("b", "mb", { self(10000, 11000, "sounds good to me") }) });
    EXPECT_EQ(texts(t),
        (std::vector<std::string> {
            "we need the report by friday we need the slides by friday", "sounds good to me" }));
    EXPECT_EQ(t.lines[0].speakerLabel, "Guest");
}

// A1 ~ B1 ~ A2: without the mend the group of three keeps one line.
TEST(CallWeaveMends, TwoSayingsChainedThroughAnotherMicrophoneBothStay)
{
    WovenTranscript t
        = weave({ side("a", "ma", { self(0, 1000, "please send the deck"), self(1200, 2000, "please send the notes") }),
            side("b", "mb", { self(500, 1600, "please send the deck notes") }) });
    EXPECT_EQ(t.mode.kind, Kind::multi);
    EXPECT_EQ(texts(t), (std::vector<std::string> { "please send the deck notes" }));

    // With a third saying of A apart in time, B's capture is the representative: A's two
    // sayings are direct duplicates and go, nothing else.
    WovenTranscript chain
        = weave({ side("a", "ma",
                      { self(0, 1000, "please send the full deck"), self(1400, 2400, "please send the new notes") }),
            side("b", "mb", { self(900, 1500, "please send the new deck") }) });
    // B's capture links A1 (the deck, the, send, please) and A2; A1 is the longest and stays,
    // dropping B1; A2 is not linked to A1 and stays too.
    EXPECT_EQ(texts(chain), (std::vector<std::string> { "please send the full deck please send the new notes" }));
    ASSERT_EQ(chain.lines.size(), 1u);
    EXPECT_EQ(chain.lines[0].speakerID, "ma");
    EXPECT_TRUE(chain.lines[0].echoSuspect);
}

// A is the anchor; B and D match A; C matches only B, and C's clock is 15 s off.
TEST(CallWeaveMends, ASideMatchedOnlyThroughAnotherSideIsShifted)
{
    const char* aSays = "good morning this is the weekly sync";
    const char* bSays = "hiring needs two engineers this quarter";
    const char* dSays = "the designer starts early next year";
    const char* cSays = "I can interview candidates next week";
    WeaveContribution a = side("a", "ma", { self(0, 2000, aSays), far(6000, 8000, bSays), far(9000, 11000, dSays) });
    WeaveContribution b = side("b", "mb", { far(0, 2000, aSays), self(6000, 8000, bSays), far(27000, 28000, cSays) });
    WeaveContribution d = side("d", "md", { far(0, 2000, aSays), self(9000, 11000, dSays) });
    WeaveContribution c = side("c", "mc", { self(12000, 13000, cSays) }, std::nullopt);
    auto list = std::vector { a, b, c, d };
    EXPECT_EQ(shiftOf(list, "b"), 0);
    EXPECT_EQ(shiftOf(list, "c"), 15000);
    WovenTranscript t = weave(list);
    EXPECT_EQ(labels(t), (std::vector<std::string> { "ma", "mb", "md", "mc" }));
    ASSERT_EQ(t.lines.size(), 4u);
    EXPECT_EQ(t.lines.back().startMs, 27000);
}

// A and C share a room; B is remote and holds the most aligned speech, as B's far track carries
// the room. Without the mend B would be "the room's recorder" and the room's voices guests; and
// with C as recorder alone, B's second saying (on no far track) would be lost.
TEST(CallWeaveMends, ARemoteMembersWordsStayTheirOwnInPerson)
{
    WeaveContribution a = side("a", "ma", roomTrack(0));
    WeaveContribution c = side("c", "mc", roomTrack(100));
    WeaveContribution b = side("b", "mb", {});
    for (const RecordingSegment& heard : roomTrack(0))
        b.segments.push_back(far(heard.t0, heard.t1, heard.text));
    const char* bSays[] = { "from home I can confirm the whole plan and the costs in detail",
        "the vendor also signed the contract yesterday afternoon after lunch" };
    for (int i = 0; i < 2; ++i) {
        double t0 = 55000 + i * 10000;
        b.segments.push_back(self(t0, t0 + 8000, bSays[i]));
    }
    // Only C's far track carries B's first saying; A's capture of B is missing.
    c.segments.push_back(far(55000, 63000, bSays[0]));
    WovenTranscript t = weave({ a, b, c }, { "ma", "mb", "mc" }, { { "mb", "Bo" } });
    EXPECT_EQ(t.mode, (WeaveMode { Kind::inPerson, "mc" }));
    std::vector<std::string> want { "mc", "mc", "mc", "mc", "mc", "Bo", "Bo" };
    std::vector<std::string> got = labels(t);
    EXPECT_EQ(got, want);
    ASSERT_EQ(t.lines.size(), 7u);
    EXPECT_EQ(t.lines[5].speakerID, "mb");
    EXPECT_EQ(t.lines[5].text, bSays[0]);
    EXPECT_EQ(t.lines[6].text, bSays[1]);
}

TEST(CallWeaveBounds, KeepsOtherMembersSegmentsWithinCountsTimesAndLengths)
{
    const double week = detail::segmentTimeLimitMs;
    const double minute = detail::longestSegmentMs;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        RecordingSegment given;
        double t0;
        double t1;
    };
    const std::vector<Case> cases {
        { "an ordinary segment", self(1000, 4000, "a"), 1000, 4000 },
        { "a segment of 10^12 ms ends a minute after its start", self(1000, 1e12, "a"), 1000, 1000 + minute },
        { "times past a week either side", self(-1e300, 1e300, "a"), -week, -week + minute },
        { "a start past a week", far(1e15, 1e15 + 10, "a"), week, week },
        { "an end before the start stays", self(5000, 10, "a"), 5000, 10 },
    };
    for (const Case& c : cases) {
        std::vector<WeaveContribution> out = detail::bounded({ side("r", "m", { c.given }) });
        ASSERT_EQ(out.at(0).segments.size(), 1u) << c.name;
        EXPECT_EQ(out[0].segments[0].t0, c.t0) << c.name;
        EXPECT_EQ(out[0].segments[0].t1, c.t1) << c.name;
        EXPECT_EQ(out[0].segments[0].text, c.given.text) << c.name;
        EXPECT_EQ(out[0].segments[0].track, c.given.track) << c.name;
    }
    RecordingSegment notANumber = detail::bounded({ side("r", "m", { self(nan, 10, "a") }) })[0].segments[0];
    EXPECT_TRUE(std::isnan(notANumber.t0));

    // A side keeps its first segments, a weave its first in recording order.
    std::vector<RecordingSegment> many(detail::segmentsPerSide + 5, self(0, 1, "a"));
    many[detail::segmentsPerSide - 1].text = "last kept";
    std::vector<WeaveContribution> sides
        = detail::bounded({ side("a", "m1", many), side("b", "m2", many), side("c", "m3", many) });
    EXPECT_EQ(sides[0].segments.size(), detail::segmentsPerSide);
    EXPECT_EQ(sides[0].segments.back().text, "last kept");
    EXPECT_EQ(sides[1].segments.size(), detail::segmentsPerWeave - detail::segmentsPerSide);
    EXPECT_EQ(sides[2].segments.size(), 0u);
}

// Two members' sides of the same thousands of sayings, each segment claiming 10^12 ms, or all
// stacked at one instant: every pair test sees a bounded number of candidates, so the links grow
// with the segments, not with their square.
TEST(CallWeaveBounds, LongOrStackedMatchingSegmentsCostWorkInProportionToTheirCount)
{
    const std::size_t perSide = 3000;
    struct Case {
        const char* name;
        double spacing;
        double length;
    };
    const Case cases[] = { { "a segment of 10^12 ms every second", 1000, 1e12 },
        { "every segment at one instant", 0, 2000 } };
    for (const Case& c : cases) {
        std::vector<RecordingSegment> a, b;
        for (std::size_t i = 0; i < perSide; ++i) {
            double t0 = double(i) * c.spacing;
            a.push_back(self(t0, t0 + c.length, "we ship the plan on friday"));
            b.push_back(self(t0, t0 + c.length, "we ship the plan on friday"));
            b.push_back(far(t0, t0 + c.length, "we ship the plan on friday"));
        }
        std::vector<WeaveContribution> sides
            = detail::bounded(detail::normalized({ side("a", "ma", a), side("b", "mb", b) }));
        detail::Alignment alignment = detail::align(sides);
        detail::Duplicates duplicates = detail::findDuplicates(alignment.segments);
        std::size_t links = 0;
        for (const auto& [key, linked] : duplicates.links)
            links += linked.size();
        const std::size_t segments = alignment.segments.size();
        EXPECT_GT(links, 0u) << c.name;
        EXPECT_LE(links, 2 * detail::candidatesPerSegment * segments) << c.name;
        WovenTranscript woven = weave({ side("a", "ma", a), side("b", "mb", b) });
        EXPECT_FALSE(woven.lines.empty()) << c.name;
    }
}

} // namespace CallWeaveTestSupport
