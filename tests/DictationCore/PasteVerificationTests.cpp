#include "DictationCore/PasteVerification.h"

#include <atomic>
#include <gtest/gtest.h>

#include "DictationCore/AXTextInserter.h"
#include "DictationCore/FakeAccessibilityTree.h"
#include "DictationCore/FakePasteboard.h"
#include "Support/Log.h"

using namespace DictationCore;
using DictationCore::FakeAccessibleElement;

namespace {

struct RecordingLog final : DiagnosticLog {
    void log(std::string event, Fields fields) override { records.emplace_back(std::move(event), std::move(fields)); }
    std::vector<std::pair<std::string, Fields>> records;
};

} // namespace

TEST(PasteConfirmabilityRule, SecureFieldsAndTerminalsOfBothPlatformsAreNeverVerified)
{
    EXPECT_TRUE(PasteConfirmabilityRule::suppressesVerification("AXSecureTextField", std::nullopt));
    for (const char* id : { "com.apple.Terminal", "io.alacritty", "org.gnome.Terminal", "org.kde.konsole", "kitty",
             "Alacritty", "XTerm", "org.gnome.Console", "debian-xterm", "Gnome-terminal", "konsole", "xfce4-terminal",
             "Xfce4-terminal", "org.wezfurlong.wezterm", "com.mitchellh.ghostty" }) {
        EXPECT_TRUE(PasteConfirmabilityRule::suppressesVerification(std::nullopt, id)) << id;
    }
    EXPECT_FALSE(PasteConfirmabilityRule::suppressesVerification(std::nullopt, std::nullopt));
    EXPECT_FALSE(PasteConfirmabilityRule::suppressesVerification("AXSearchField", "org.gnome.TextEditor"));
    EXPECT_FALSE(PasteConfirmabilityRule::suppressesVerification(std::nullopt, "xterm-lowercase"));
    EXPECT_FALSE(PasteConfirmabilityRule::suppressesVerification(std::nullopt, "chromium"));
}

TEST(PasteConfirmabilityRule, FailureOnlyForAReadableUnchangedUncommittedUnsuppressedField)
{
    using S = std::optional<std::string>;
    EXPECT_TRUE(PasteConfirmabilityRule::isFailure(S("a"), S("a"), true, false, false));
    EXPECT_FALSE(PasteConfirmabilityRule::isFailure(S("a"), S("a"), true, false, true));
    EXPECT_FALSE(PasteConfirmabilityRule::isFailure(S("a"), S("a"), true, true, false));
    EXPECT_FALSE(PasteConfirmabilityRule::isFailure(S("a"), S("ab"), true, false, false));
    EXPECT_FALSE(PasteConfirmabilityRule::isFailure(S("a"), std::nullopt, false, false, false));
    EXPECT_TRUE(PasteConfirmabilityRule::isUnchanged(std::nullopt, std::nullopt, true, false));
    EXPECT_FALSE(PasteConfirmabilityRule::isUnchanged(S("a"), S("a"), false, false));
}

TEST(PasteProbe, MatchesCollapsedWhitespaceCaseSensitivelyAndRootsOnlyPlainFields)
{
    const std::optional<std::string> value = "see   you\nsoon";
    EXPECT_TRUE(PasteProbeMatch::matches(value, "you soon"));
    EXPECT_FALSE(PasteProbeMatch::matches(value, "You soon"));
    EXPECT_FALSE(PasteProbeMatch::matches(value, "   "));
    EXPECT_FALSE(PasteProbeMatch::matches(std::nullopt, "you"));

    EXPECT_FALSE(PasteProbeRooting::shouldProbe(std::nullopt, false));
    EXPECT_FALSE(PasteProbeRooting::shouldProbe("AXWebArea", false));
    EXPECT_FALSE(PasteProbeRooting::shouldProbe("AXTextArea", true));
    EXPECT_TRUE(PasteProbeRooting::shouldProbe("AXTextArea", false));
}

TEST(PasteProbe, SearchesTheSubtreeAndIsUndecidedWithoutChildren)
{
    Support::ManualClock clock;
    auto root = FakeAccessibleElement::widget("AXGroup");
    EXPECT_EQ(AXTextInserter::probeForText(root, "see you", clock), std::nullopt);

    auto child = FakeAccessibleElement::widget("AXGroup");
    auto leaf = FakeAccessibleElement::make({ .role = "AXStaticText", .value = "well, see you soon" });
    root->addChild(child);
    child->addChild(leaf);
    EXPECT_EQ(AXTextInserter::probeForText(root, "see you", clock), true);
    EXPECT_EQ(AXTextInserter::probeForText(root, "goodbye", clock), false);
    EXPECT_DOUBLE_EQ(leaf->lastMessagingTimeout(), 0.25);
}

TEST(LatePasteVerifier, DecidesByTheVerdictTableAndReportsOnlyFailures)
{
    using S = std::optional<std::string>;
    struct Case {
        S before;
        S after;
        bool suppress;
        bool committed;
        std::optional<bool> probe; // absent: no probe given
        LatePasteVerdict verdict;
        const char* line;
    } cases[] = {
        { "see you", "see you", false, false, std::nullopt, LatePasteVerdict::failed,
            "paste-verify readable=y changed=n suppress=n committed=n probe=na verdict=failed" },
        { "see you", "see you", false, true, std::nullopt, LatePasteVerdict::landed,
            "paste-verify readable=y changed=n suppress=n committed=y probe=na verdict=landed" },
        { std::nullopt, "see you soon", false, false, std::nullopt, LatePasteVerdict::landed,
            "paste-verify readable=y changed=y suppress=n committed=n probe=na verdict=landed" },
        { "x", std::nullopt, false, false, true, LatePasteVerdict::landed,
            "paste-verify readable=n changed=n suppress=n committed=n probe=hit verdict=landed" },
        { "x", std::nullopt, false, false, false, LatePasteVerdict::landed,
            "paste-verify readable=n changed=n suppress=n committed=n probe=miss verdict=landed" },
        { "x", std::nullopt, true, false, true, LatePasteVerdict::landed,
            "paste-verify readable=n changed=n suppress=y committed=n probe=na verdict=landed" },
        { "see you", "see you", true, false, std::nullopt, LatePasteVerdict::landed,
            "paste-verify readable=y changed=n suppress=y committed=n probe=na verdict=landed" },
    };
    for (const auto& c : cases) {
        Support::Log::Capture log;
        auto diagnostics = std::make_shared<RecordingLog>();
        int failures = 0;
        int probes = 0;
        LatePasteVerifier verifier {
            .before = c.before,
            .suppress = c.suppress,
            .readAfter = [&] { return c.after; },
            .onOutcome = [&] { ++failures; },
            .userCommitted = [&] { return c.committed; },
            .diagnostics = diagnostics,
        };
        if (c.probe) {
            verifier.probe = [&]() -> std::optional<bool> {
                ++probes;
                return c.probe;
            };
        }
        EXPECT_EQ(verifier.run(), c.verdict) << c.line;
        EXPECT_EQ(failures, c.verdict == LatePasteVerdict::failed ? 1 : 0) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        ASSERT_EQ(diagnostics->records.size(), 1u);
        EXPECT_EQ(diagnostics->records[0].first, "verify");
        EXPECT_EQ(diagnostics->records[0].second.back().second, std::string(toString(c.verdict)));
        if (c.after || c.suppress) {
            EXPECT_EQ(probes, 0) << c.line;
        }
    }
}

TEST(LatePasteVerifier, ScheduledCheckRunsOnItsQueueOnlyAfterTheDelay)
{
    auto clock = std::make_shared<Support::ManualClock>();
    auto queue = std::make_shared<Support::SerialQueue>("test.verify", clock);
    std::atomic<int> failures = 0;
    LatePasteVerifier verifier {
        .before = "a",
        .delaySeconds = 0.8,
        .readAfter = [] { return std::optional<std::string>("a"); },
        .onOutcome = [&] { ++failures; },
        .userCommitted = [] { return false; },
        .queue = queue,
    };
    verifier.schedule();
    clock->advance(std::chrono::milliseconds(799));
    queue->sync([] {});
    EXPECT_EQ(failures.load(), 0);
    clock->advance(std::chrono::milliseconds(1));
    queue->sync([] {});
    EXPECT_EQ(failures.load(), 1);
}

TEST(PasteboardSnapshot, RestoresEveryItemWithItsTypesAndAnEmptyBoardAsEmpty)
{
    DictationCore::FakePasteboard board;
    board.copyFromElsewhere({ { { "text/plain;charset=utf-8", "hello" }, { "text/html", "<b>hello</b>" } } });
    auto snapshot = PasteboardSnapshot::capture(board);
    board.setString("dictated");
    PasteboardSnapshot::restore(snapshot, board);
    EXPECT_EQ(board.items(), snapshot.items);
    ASSERT_EQ(board.items().size(), 1u);
    EXPECT_EQ(board.items()[0].size(), 2u);

    DictationCore::FakePasteboard empty;
    auto nothing = PasteboardSnapshot::capture(empty);
    empty.setString("dictated");
    PasteboardSnapshot::restore(nothing, empty);
    EXPECT_TRUE(empty.items().empty());
}
