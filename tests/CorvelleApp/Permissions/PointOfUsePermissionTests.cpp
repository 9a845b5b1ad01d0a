#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/FakePermissions.h"
#include "CorvelleApp/Permissions/PointOfUsePermission.h"
#include "Platform/LinuxPermissions.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "TestSupport/HeldExecutor.h"

namespace {

using CorvelleApp::PointOfUsePermission;
using Kind = AppCore::Permissions::Kind;
using State = AppCore::Permissions::State;
using Step = PointOfUsePermission::Step;

struct Fixture {
    std::shared_ptr<AppCore::FakePermissions> permissions = std::make_shared<AppCore::FakePermissions>();
    std::vector<std::string> notices;
    PointOfUsePermission policy { permissions, std::make_shared<CorvelleApp::PermissionAskLatch>(),
        std::make_shared<Support::InlineExecutor>(),
        [this](const std::string& text, const std::string& symbol) { notices.push_back(symbol + "|" + text); } };
};

TEST(PointOfUsePermission, StepsFollowTheStateAndWhetherThePromptWasAsked)
{
    struct Case {
        Kind kind;
        State state;
        bool claimed;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases {
        { Kind::microphone, State::granted, false, { Step::proceed } },
        { Kind::microphone, State::notDetermined, false, { Step::ask } },
        { Kind::microphone, State::notDetermined, true, { Step::balloon } },
        { Kind::microphone, State::denied, false, { Step::balloon } },
        { Kind::accessibility, State::granted, true, { Step::proceed } },
        { Kind::accessibility, State::denied, false, { Step::ask, Step::proceed } },
        { Kind::accessibility, State::denied, true, { Step::balloon, Step::proceed } },
        { Kind::screen, State::denied, false, { Step::ask } },
        { Kind::screen, State::notDetermined, true, { Step::balloon } },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(PointOfUsePermission::steps(item.kind, item.state, item.claimed), item.steps)
            << AppCore::toString(item.kind) << " state " << static_cast<int>(item.state) << " claimed " << item.claimed;
    }
}

TEST(PointOfUsePermission, AnUndeterminedMicrophoneIsAskedOnceAndThenShowsTheNotice)
{
    Fixture fixture;
    fixture.permissions->set(Kind::microphone, State::notDetermined);
    Support::Log::Capture log;

    EXPECT_FALSE(fixture.policy.ensureMicrophonePermission());
    EXPECT_EQ(fixture.permissions->requestCount(Kind::microphone), 1);
    EXPECT_EQ(log.count("Corvelle permission path=point-of-use ask=mic"), 1u);
    EXPECT_TRUE(fixture.notices.empty());

    EXPECT_FALSE(fixture.policy.ensureMicrophonePermission());
    EXPECT_EQ(fixture.permissions->requestCount(Kind::microphone), 1);
    ASSERT_EQ(fixture.notices.size(), 1u);
    EXPECT_EQ(fixture.notices[0], "mic.slash|Zib can't hear — check the microphone in Sound Settings.");

    fixture.permissions->set(Kind::microphone, State::granted);
    EXPECT_TRUE(fixture.policy.ensureMicrophonePermission());
}

TEST(PointOfUsePermission, AccessibilityPromptsOnceNoticesOnceAndNeverBlocks)
{
    Fixture fixture;
    fixture.permissions->set(Kind::accessibility, State::denied);
    fixture.policy.ensureAccessibilityPermission();
    EXPECT_EQ(fixture.permissions->requestCount(Kind::accessibility), 1);
    EXPECT_TRUE(fixture.notices.empty());
    fixture.policy.ensureAccessibilityPermission();
    ASSERT_EQ(fixture.notices.size(), 1u);
    EXPECT_EQ(fixture.notices[0].rfind("keyboard|", 0), 0u);
    fixture.policy.ensureAccessibilityPermission();
    EXPECT_EQ(fixture.notices.size(), 1u);
    EXPECT_EQ(fixture.permissions->requestCount(Kind::accessibility), 1);
}

using TestSupport::HeldExecutor;

TEST(PointOfUsePermission, OnThisDesktopATalkKeyPressedBeforeTheFirstSoundMeasurementStartsTheTake)
{
    // The desktop has no prompt for the microphone: a press that comes before the sound server
    // has been measured starts the take (the capture says so itself when the server is not
    // there) and asks nothing, rather than being dropped without a word.
    const auto executor = std::make_shared<HeldExecutor>();
    const auto permissions = std::make_shared<Platform::LinuxPermissions>(executor);
    permissions->refresh();
    std::vector<std::string> notices;
    PointOfUsePermission policy { permissions, std::make_shared<CorvelleApp::PermissionAskLatch>(), executor,
        [&](const std::string& text, const std::string&) { notices.push_back(text); } };
    Support::Log::Capture log;

    EXPECT_TRUE(policy.ensureMicrophonePermission());
    EXPECT_TRUE(policy.ensureMicrophonePermission());
    EXPECT_TRUE(policy.ensureScreenRecordingPermission());
    EXPECT_EQ(log.count("Corvelle permission path=point-of-use ask=mic"), 0u);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(permissions->state(Kind::microphone), State::granted);
    EXPECT_EQ(permissions->state(Kind::screen), State::granted);
    // Accessibility has something to ask on this desktop (turning the bus on): it stays open.
    EXPECT_EQ(permissions->state(Kind::accessibility), State::notDetermined);
    EXPECT_FALSE(executor->held.empty()); // the measurement is still under way
    executor->held.clear(); // the held work holds the permissions, which hold the executor
}

// The tour's "Allow" and a later take, call or insertion share one launch's latch: once the tour
// has asked for a kind, its point-of-use check shows the notice instead of prompting a second time.
TEST(PointOfUsePermission, AKindTheTourAskedForGivesItsNoticeAtThePointOfUseInsteadOfAskingAgain)
{
    using CorvelleApp::PermissionAsk;
    struct Case {
        PermissionAsk ask;
        Kind kind;
        State state; // what the tour's prompt left
        std::function<void(PointOfUsePermission&)> use;
        std::string notice;
    };
    const std::vector<Case> cases {
        { PermissionAsk::mic, Kind::microphone, State::notDetermined,
            [](PointOfUsePermission& policy) { EXPECT_FALSE(policy.ensureMicrophonePermission()); },
            "mic.slash|" + PointOfUsePermission::noticeText(Kind::microphone) },
        { PermissionAsk::accessibility, Kind::accessibility, State::denied,
            [](PointOfUsePermission& policy) { policy.ensureAccessibilityPermission(); },
            "keyboard|" + PointOfUsePermission::noticeText(Kind::accessibility) },
        { PermissionAsk::screen, Kind::screen, State::denied,
            [](PointOfUsePermission& policy) { EXPECT_FALSE(policy.ensureScreenRecordingPermission()); },
            "rectangle.on.rectangle.slash|" + PointOfUsePermission::noticeText(Kind::screen) },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(CorvelleApp::toString(item.ask)));
        const auto permissions = std::make_shared<AppCore::FakePermissions>();
        permissions->set(item.kind, item.state);
        const auto latch = std::make_shared<CorvelleApp::PermissionAskLatch>();
        const auto requester = std::make_shared<CorvelleApp::PermissionRecorder>(
            CorvelleApp::SystemPermissionRequester::forDesktop(permissions, nullptr));
        std::vector<std::string> notices;
        PointOfUsePermission policy { permissions, latch, std::make_shared<Support::InlineExecutor>(),
            [&](const std::string& text, const std::string& symbol) { notices.push_back(symbol + "|" + text); },
            requester };

        EXPECT_FALSE(CorvelleApp::requestFromOnboarding(*latch, *requester, item.ask));
        EXPECT_EQ(permissions->requestCount(item.kind), 1);
        EXPECT_TRUE(latch->isClaimed(item.kind));

        item.use(policy);
        EXPECT_EQ(permissions->requestCount(item.kind), 1) << "no second prompt";
        EXPECT_EQ(requester->asks(), std::vector<PermissionAsk> { item.ask });
        EXPECT_EQ(notices, std::vector<std::string> { item.notice });
    }
}

// The calendar's ask is the calendar writer's and no kind of the latch: it leaves the
// microphone's first prompt to the first take.
TEST(PointOfUsePermission, TheTourAskingForTheCalendarLeavesTheMicrophonesPromptToTheTake)
{
    const auto permissions = std::make_shared<AppCore::FakePermissions>();
    permissions->set(Kind::microphone, State::notDetermined);
    const auto latch = std::make_shared<CorvelleApp::PermissionAskLatch>();
    int calendarAsks = 0;
    const auto requester = CorvelleApp::SystemPermissionRequester::forDesktop(permissions, [&] {
        ++calendarAsks;
        return true;
    });
    std::vector<std::string> notices;
    PointOfUsePermission policy { permissions, latch, std::make_shared<Support::InlineExecutor>(),
        [&](const std::string& text, const std::string&) { notices.push_back(text); }, requester };

    EXPECT_TRUE(CorvelleApp::requestFromOnboarding(*latch, *requester, CorvelleApp::PermissionAsk::calendar));
    EXPECT_EQ(calendarAsks, 1);
    for (const Kind kind : { Kind::microphone, Kind::screen, Kind::accessibility }) {
        EXPECT_FALSE(latch->isClaimed(kind)) << AppCore::toString(kind);
    }
    EXPECT_FALSE(policy.ensureMicrophonePermission());
    EXPECT_EQ(permissions->requestCount(Kind::microphone), 1) << "the take asks";
    EXPECT_TRUE(notices.empty());
}

} // namespace
