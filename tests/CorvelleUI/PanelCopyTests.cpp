#include <gtest/gtest.h>

#include "CorvelleUI/Panels/AskOfferPolicy.h"
#include "CorvelleUI/Panels/CallPromptCopy.h"
#include "CorvelleUI/Panels/CallQuickAsks.h"
#include "CorvelleUI/Panels/DictOfferCopy.h"
#include "CorvelleUI/Panels/RecordConfirmCopy.h"
#include "CorvelleUI/Panels/ShareCardCopy.h"

using namespace CorvelleUI;

TEST(RecordConfirmCopy, GivesEachKindItsTextsWithTheNamesAsTyped)
{
    struct Case {
        std::string name;
        RecordConfirmKind kind;
        std::optional<std::string> appName;
        std::string ghostName;
        RecordConfirmCopy::Texts expected;
    };
    const std::vector<Case> cases = {
        { "start without an application", RecordConfirmKind::start, std::nullopt, "Zib",
            { "READY TO RECORD", "Record system audio?", "Zib will capture both sides of the audio.", "Start",
                "Start recording", "Not now", "Not now" } },
        { "start for Zoom", RecordConfirmKind::start, "Zoom", "Zib",
            { "READY TO RECORD", "Record Zoom call?", "Zib will capture both sides of the audio.", "Start",
                "Start recording", "Not now", "Not now" } },
        { "an empty name is a name", RecordConfirmKind::start, "", "",
            { "READY TO RECORD", "Record  call?", " will capture both sides of the audio.", "Start", "Start recording",
                "Not now", "Not now" } },
        { "markup and control characters stay as typed", RecordConfirmKind::start, "<b>A&B</b>\t", "Z\x01",
            { "READY TO RECORD", "Record <b>A&B</b>\t call?", "Z\x01 will capture both sides of the audio.", "Start",
                "Start recording", "Not now", "Not now" } },
        { "stop ignores the application", RecordConfirmKind::stop, "Zoom", "Zib",
            { "RECORDING", "Stop recording?", "Zib will wrap up and write your recap.", "Stop", "Stop recording",
                "Keep recording", "Keep recording" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordConfirmCopy::texts(c.kind, c.appName, c.ghostName), c.expected);
    }
}

TEST(CallPromptCopy, UpperCasesTheWholeNameOnlyInTheKicker)
{
    EXPECT_EQ(CallPromptCopy::kicker("Zib"), "ZIB NOTICED");
    EXPECT_EQ(CallPromptCopy::kicker("straße"), "STRASSE NOTICED");
    EXPECT_EQ(CallPromptCopy::title("Zoom"), "You're in a Zoom call");
    EXPECT_EQ(CallPromptCopy::subtitle("Zib"), "Want a recap? Zib records both sides \u2014 no bot joins.");
    EXPECT_EQ(CallPromptCopy::dontAsk("Google Meet"), "Don't ask for Google Meet");
    EXPECT_EQ(CallPromptCopy::title("<b>&"), "You're in a <b>& call");
}

TEST(CallQuickAsks, HoldsTheFourPresetsInOrder)
{
    const std::vector<CallQuickAsk>& all = CallQuickAsks::all();
    ASSERT_EQ(all.size(), 4U);
    EXPECT_EQ(all[0], CallQuickAsks::answer());
    EXPECT_EQ(all[1], CallQuickAsks::meaning());
    EXPECT_EQ(all[2], CallQuickAsks::summary());
    EXPECT_EQ(all[3], CallQuickAsks::search());
    EXPECT_EQ(CallQuickAsks::answer().label, "Answer that question");
    EXPECT_EQ(CallQuickAsks::answer().prompt,
        "Answer the question that was just asked to me in this call \u2014 ready to say out loud, in the call's "
        "language.");
    EXPECT_EQ(&CallQuickAsks::all(), &all) << "one list for every reader";
    EXPECT_NE((CallQuickAsk { "Summarize so far", "a" }), (CallQuickAsk { "Summarize so far", "b" }));
}

TEST(ShareCardCopy, DropsTheUndoSuffixOnlyWhenTheLabelEndsWithIt)
{
    struct Case {
        std::string label;
        std::string shown;
    };
    const std::vector<Case> cases = {
        { "Shared to #sales \u00B7 Undo", "Shared to #sales" },
        { "Shared to #sales", "Shared to #sales" },
        { " \u00B7 Undo", "" },
        { "Shared\u00B7 Undo", "Shared\u00B7 Undo" },
        { "Shared \u00B7 undo", "Shared \u00B7 undo" },
        { "\u00B7 Undo", "\u00B7 Undo" },
        { "", "" },
        // Counted in characters: a label of emoji and accents before the suffix keeps them whole.
        { "\U0001F468\u200D\U0001F469\u200D\U0001F467 cafe\u0301 \u00B7 Undo",
            "\U0001F468\u200D\U0001F469\u200D\U0001F467 cafe\u0301" },
        // A combining mark on the suffix's first blank makes it another character.
        { "Shared \u0301\u00B7 Undo", "Shared \u0301\u00B7 Undo" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ShareCardCopy::sharedShownLabel(c.label), c.shown);
    }
    EXPECT_EQ(ShareCardCopy::offerAccessibleName("Share this call with #sales?"),
        "Share this call with #sales? Share or Not now");
}

TEST(AskOfferPolicy, OffersEachOpenQuestionOnce)
{
    struct Step {
        bool flag;
        std::int64_t token;
        bool offered;
        std::int64_t consumedAfter;
    };
    const std::vector<Step> steps = {
        { true, 0, false, 0 }, // token 0 is never offered
        { false, 3, false, 0 }, // no open question
        { true, 3, true, 3 },
        { true, 3, false, 3 }, // the same question published again
        { true, 2, false, 3 }, // an older question
        { true, 5, true, 5 },
        { false, 9, false, 5 },
    };
    AskOfferPolicy policy;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(policy.consume(steps[i].flag, steps[i].token), steps[i].offered);
        EXPECT_EQ(policy.consumedToken, steps[i].consumedAfter);
    }
}

TEST(DictOfferCopy, EscapesBothFormsOfTheStyledSentenceAndKeepsTheirCharacters)
{
    const QColor wrongColor = QColor::fromRgb(0x29, 0x2b, 0x40, 0xb8);
    struct Case {
        std::string wrong;
        std::string right;
        QString styled;
    };
    const std::vector<Case> cases = {
        { "teh", "the",
            QStringLiteral("You corrected <i><font color=\"#b8292b40\">teh</font></i> \u2192 <b>the</b>. Learn it?") },
        { "<b>a</b>", "x & \"y\"",
            QStringLiteral("You corrected <i><font color=\"#b8292b40\">&lt;b&gt;a&lt;/b&gt;</font></i> \u2192 "
                           "<b>x &amp; &quot;y&quot;</b>. Learn it?") },
        // A line break stays a line break; another control character stays as typed.
        { "one\ntwo", "t\x01",
            QStringLiteral("You corrected <i><font color=\"#b8292b40\">one<br>two</font></i> \u2192 <b>t\x01</b>. "
                           "Learn it?") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrong);
        EXPECT_EQ(DictOfferCopy::styledPrompt(c.wrong, c.right, wrongColor), c.styled);
    }
    EXPECT_EQ(DictOfferCopy::prompt("<b>a</b>", "&"), "You corrected <b>a</b> \u2192 &. Learn it?");
    EXPECT_EQ(DictOfferCopy::header("Zib"), "ZIB NOTICED");
}
