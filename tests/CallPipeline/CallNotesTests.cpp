#include "CallPipeline/CallMoments.h"
#include "CallPipeline/CallNotesExpansion.h"

#include <gtest/gtest.h>

using namespace CallPipeline;

TEST(CallNotesExpansion, SplitsStoredNotesAtTheFirstExactMarker)
{
    const std::string marker(CallNotesExpansion::marker);
    struct Case {
        std::string name;
        std::string notes;
        std::string raw;
        std::optional<std::string> expanded;
    };
    const std::vector<Case> cases {
        { "raw and expanded", "call Ann\nbudget" + marker + "call Ann\n\u2192 I'll call Ann", "call Ann\nbudget",
            "call Ann\n\u2192 I'll call Ann" },
        { "no marker keeps everything", "  notes  \n", "  notes  \n", std::nullopt },
        { "ends with the marker", "notes" + marker, "notes", std::nullopt },
        { "only whitespace after it", "notes" + marker + " \n\t\n", "notes", std::nullopt },
        { "two markers", "a" + marker + "b" + marker + "c", "a", "b" + marker + "c" },
        { "no blank line before it is no marker", "a\n---expanded---\nb", "a\n---expanded---\nb", std::nullopt },
        { "untrimmed expansion", "a" + marker + "  pairs  ", "a", "  pairs  " },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CallNotesExpansion::rawNotes(testCase.notes), testCase.raw) << testCase.name;
        EXPECT_EQ(CallNotesExpansion::expandedPart(testCase.notes), testCase.expanded) << testCase.name;
    }
}

TEST(CallNotesExpansion, ComposesWithOneMarkerAndPromptsWithTheFixedText)
{
    const std::string marker(CallNotesExpansion::marker);
    const auto again = CallNotesExpansion::compose(CallNotesExpansion::rawNotes("mine" + marker + "old"), "new");
    EXPECT_EQ(again, "mine" + marker + "new");
    EXPECT_EQ(again.find(marker), again.rfind(marker));

    const auto prompt = CallNotesExpansion::prompt(" a\nb ", "[00:01] You: hi");
    const std::string fixedEnd = "no preamble, no commentary.\n\nUSER NOTES:\n";
    const auto notesAt = prompt.find(fixedEnd);
    ASSERT_NE(notesAt, std::string::npos);
    EXPECT_EQ(notesAt + fixedEnd.size(), 493u);
    EXPECT_EQ(prompt.substr(0, 40), "The user jotted quick notes during a cal");
    EXPECT_EQ(prompt.substr(493), " a\nb \n\nTRANSCRIPT:\n[00:01] You: hi");
    EXPECT_NE(
        prompt.find("gets \"\u2192 (no matching moment found)\". Return ONLY the pairs \u2014"), std::string::npos);
}

TEST(CallMoments, AddsEachMomentOnceInMarkingOrder)
{
    using Moments = std::vector<std::int64_t>;
    EXPECT_EQ(CallMoments::add(12000, std::nullopt), (Moments { 12000 }));
    EXPECT_EQ(CallMoments::add(12000, Moments { 12000 }), (Moments { 12000 }));
    EXPECT_EQ(CallMoments::add(-5000, std::nullopt), (Moments { 0 }));
    EXPECT_EQ(CallMoments::add(-1, Moments { 0 }), (Moments { 0 }));
    EXPECT_EQ(CallMoments::add(10000, Moments { 30000 }), (Moments { 30000, 10000 }));
    EXPECT_EQ(CallMoments::add(5000, Moments {}), (Moments { 5000 }));
}
