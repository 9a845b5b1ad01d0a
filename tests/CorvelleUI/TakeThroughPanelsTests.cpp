// The recovery panel and the notices beside a dictation take on fakes: however a panel closes,
// nothing of a take is lost.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CorvelleUI/Panels/DictationRecoveryPanel.h"
#include "CorvelleUI/Panels/NoticePanels.h"
#include "CorvelleUI/TransientBalloons.h"
#include "DictationCoordinator/CoordinatorFixture.h"
#include "PanelFixture.h"

using namespace CorvelleUI;
using CoordinatorTesting::Harness;

namespace {

// A coordinator on fakes whose paste failures go to a recovery panel, beside a guardian notice
// under the one-balloon rule.
struct Scene : CorvelleUITests::PanelScene {
    Harness harness;
    std::shared_ptr<DictationRecoveryPanel> recovery
        = DictationRecoveryPanel::create(services(), [](const std::string&) { return true; });
    std::shared_ptr<FakePanelHost> guardianHost = std::make_shared<FakePanelHost>();
    std::shared_ptr<AudioGuardianPanel> guardian = AudioGuardianPanel::create({ guardianHost, timers, screens });
    TransientBalloons rule;
    std::optional<BalloonAnchor> ghost = anchor;

    std::shared_ptr<DictationCoordinator::DictationCoordinator> coordinator()
    {
        rule.add(TransientBalloon::guardian, [this] { guardian->dismiss(); });
        auto deps = harness.dependencies();
        deps.onPasteRecovery = [this](const std::string& text) {
            rule.dismiss();
            recovery->show(text, ghost);
        };
        return harness.make(std::move(deps));
    }
};

struct TakeThroughPanels : ::testing::Test, Scene { };

} // namespace

TEST_F(TakeThroughPanels, EveryWayThePanelClosesLeavesATakeInFlightToDeliverAndSave)
{
    const std::vector<std::pair<const char*, std::function<void(Scene&)>>> closes {
        { "its cross", [](Scene& f) { f.recovery->model()->close(); } },
        { "its timer", [](Scene& f) { f.timers->advance(31); } },
        { "a newer show", [](Scene& f) { f.recovery->show("another text", f.anchor); } },
        { "the application's dismissal", [](Scene& f) { f.recovery->dismiss(); } },
        { "a copy",
            [](Scene& f) {
                f.recovery->model()->copy();
                f.timers->advance(0.9);
            } },
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        Scene f;
        f.harness.gate = false;
        f.harness.transport->transcripts
            = { std::optional<std::string>("sounds good, thanks"), std::optional<std::string>("see you soon") };
        f.harness.inserter->outcome = DictationCore::InsertionOutcome::pasteFailed();
        const auto coordinator = f.coordinator();
        ASSERT_TRUE(f.harness.take(*coordinator));
        ASSERT_TRUE(f.recovery->isShowing());
        EXPECT_EQ(f.recovery->model()->plainText(), "Sounds good, thanks.");

        // The next take starts; the panel closes while it is in flight; the take still lands.
        f.harness.inserter->outcome = DictationCore::InsertionOutcome::inserted("com.example.editor");
        coordinator->press();
        f.harness.settle();
        f.guardian->show("a notice", "mic.slash", f.anchor);
        f.rule.dismiss();
        EXPECT_FALSE(f.guardian->isShowing()) << "the take's start closes the transient balloons";
        EXPECT_TRUE(f.recovery->isShowing()) << "but never the recovery panel";
        close(f);
        f.harness.clock->advance(std::chrono::milliseconds(1500));
        bool done = false;
        coordinator->release([&] { done = true; });
        f.harness.settle();
        EXPECT_TRUE(done);
        EXPECT_EQ(f.harness.inserter->texts.back(), "See you soon.");
        std::vector<std::string> saved;
        for (const auto& recording : f.harness.saved()) {
            saved.push_back(recording.transcript);
        }
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, (std::vector<std::string> { "See you soon.", "Sounds good, thanks." }));
    }
}

TEST_F(TakeThroughPanels, TextThatCouldNotBeInsertedStaysTheLastDictationAndGetsAPanelWithoutAGhost)
{
    harness.gate = false;
    harness.transport->transcripts = { std::optional<std::string>("sounds good, thanks") };
    harness.inserter->outcome = DictationCore::InsertionOutcome::pasteFailed();
    ghost.reset();
    const auto coordinator = this->coordinator();
    ASSERT_TRUE(harness.take(*coordinator));
    ASSERT_TRUE(recovery->isShowing()) << "no ghost: the panel opens centred";
    EXPECT_EQ(host->frame()->origin, BalloonPlacement::centred(host->fittingSize, screens->mainScreen()));
    timers->advance(31);
    EXPECT_FALSE(recovery->isShowing());
    EXPECT_EQ(coordinator->lastDictation(), "Sounds good, thanks.");
    ASSERT_EQ(harness.saved().size(), 1U);
}
