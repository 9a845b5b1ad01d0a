// The reveal of a fresh reply on a manual clock, and the motion of the thinking row's dots and
// the avatar's face.
#include "CorvelleUI/Assistant/ZibboRevealDriver.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "CorvelleUI/Assistant/ZibboPulse.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

using CorvelleUI::ZibboRevealDriver;
using CorvelleUI::ZibboViewModel;
using Role = Store::ZibboMessage::Role;

namespace {

// A view model showing one conversation of the given replies, loaded inline.
struct RevealRig {
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::unique_ptr<ZibboViewModel> model;
    double clock = 100;

    using Replies = std::vector<std::pair<std::string, std::string>>;
    explicit RevealRig(const Replies& replies)
    {
        store->createConversation("C", Support::Date::fromSecondsSince1970(1));
        double time = 2;
        for (const auto& [id, text] : replies) {
            store->appendMessage(
                { id, "C", Role::assistant, text, Support::Date::fromSecondsSince1970(time++), {} });
        }
        ZibboViewModel::Services services;
        services.loadMessagePage = [store = store](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                                       std::int64_t limit) { return store->messagePage(id, before, limit); };
        services.executor = std::make_shared<Support::InlineExecutor>();
        services.mainQueue = mainQueue;
        model = std::make_unique<ZibboViewModel>(ZibboViewModel::DraftActions {}, std::move(services));
        model->selectConversation(std::string("C"));
        mainQueue->drain();
    }
    std::unique_ptr<ZibboRevealDriver> driver(bool reduceMotion = false)
    {
        auto made = std::make_unique<ZibboRevealDriver>();
        made->setClock([this] { return clock; });
        made->setReduceMotion(reduceMotion);
        made->setViewModel(model.get());
        return made;
    }
    void reveal(const char* id) { model->setRevealingMessageIDText(QString::fromUtf8(id)); }
    // Moves the clock on and ticks the driver as a frame would.
    void advance(ZibboRevealDriver& driver, double seconds)
    {
        clock += seconds;
        driver.tick();
    }
};

} // namespace

TEST(ZibboRevealDriver, ARevealEndsAtItsLastStepsFadeOrAtOnceWithoutSteps)
{
    struct Case {
        const char* name;
        std::string reply;
        double lastStep;
        double tail;
    };
    const Case cases[] {
        { "empty reply", "", 0, 0 },
        { "one word", "Done.", 0, 0.12 },
        { "closing fence", "Here:\n```\ncode line\n```\n", -1, 0.2 },
    };
    for (const auto& test : cases) {
        RevealRig rig(RevealRig::Replies { { "R", test.reply } });
        auto driver = rig.driver();
        rig.reveal("R");
        const auto steps = ZibboCore::ZibboTypewriter::steps(test.reply);
        if (steps.empty()) {
            EXPECT_FALSE(driver->running()) << test.name;
            EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt) << test.name;
            continue;
        }
        EXPECT_TRUE(driver->running()) << test.name;
        EXPECT_EQ(driver->revealId(), QStringLiteral("R")) << test.name;
        const double end = steps.back().time + test.tail;
        if (test.lastStep < 0) {
            EXPECT_TRUE(steps.back().isBlock) << test.name;
        }
        rig.advance(*driver, end - 0.01);
        EXPECT_TRUE(driver->running()) << test.name;
        EXPECT_EQ(rig.model->revealingMessageID(), std::optional<std::string>("R")) << test.name;
        if (steps.back().isBlock) {
            EXPECT_GE(driver->blockAlpha(), 0) << test.name;
            EXPECT_LT(driver->blockAlpha(), 1) << test.name;
        }
        rig.advance(*driver, 0.02);
        EXPECT_FALSE(driver->running()) << test.name;
        EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt) << test.name;
    }
}

TEST(ZibboRevealDriver, TheTextGrowsStepByStepWithoutCuttingACharacter)
{
    const std::string reply = "Wir haben beschlossen: zuerst die Aha-Schleife. Dann 🚀 bauen.";
    RevealRig rig(RevealRig::Replies { { "R", reply } });
    auto driver = rig.driver();
    rig.reveal("R");
    EXPECT_TRUE(driver->revealedText().isEmpty() || reply.rfind(driver->revealedText().toStdString(), 0) == 0);
    int lastStep = driver->revealStep();
    QString lastText = driver->revealedText();
    while (driver->running()) {
        rig.advance(*driver, 1.0 / 60);
        if (!driver->running()) {
            break;
        }
        EXPECT_GE(driver->revealStep(), lastStep);
        const auto text = driver->revealedText().toStdString();
        EXPECT_EQ(reply.rfind(text, 0), 0u) << text;
        EXPECT_GE(driver->revealedText().size(), lastText.size());
        lastStep = driver->revealStep();
        lastText = driver->revealedText();
    }
    EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt);
}

TEST(ZibboRevealDriver, AClickAReducedMotionOrANewReplyEndsTheRunningReveal)
{
    const std::string longReply = "One. Two three four. Five six seven eight nine, ten eleven twelve.";
    {
        RevealRig rig(RevealRig::Replies { { "R", longReply } });
        auto driver = rig.driver();
        rig.reveal("R");
        rig.advance(*driver, 0.3);
        driver->skipFor(QStringLiteral("other"));
        EXPECT_TRUE(driver->running());
        driver->skipFor(QStringLiteral("R"));
        EXPECT_FALSE(driver->running());
        EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt);
        // The next frame changes nothing more.
        rig.advance(*driver, 10);
        EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt);
    }
    {
        RevealRig rig(RevealRig::Replies { { "R", longReply } });
        auto driver = rig.driver(true);
        rig.reveal("R");
        EXPECT_FALSE(driver->running());
        EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt);
    }
    {
        RevealRig rig(RevealRig::Replies { { "R", longReply }, { "S", "Second reply here." } });
        auto driver = rig.driver();
        rig.reveal("R");
        rig.advance(*driver, 0.5);
        rig.reveal("S");
        EXPECT_EQ(driver->revealId(), QStringLiteral("S"));
        EXPECT_EQ(driver->revealStep(), 1);
        rig.advance(*driver, 20);
        EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt);
    }
    {
        // An id that names no shown message is cleared at once.
        RevealRig rig(RevealRig::Replies { { "R", longReply } });
        auto driver = rig.driver();
        rig.reveal("gone");
        EXPECT_EQ(rig.model->revealingMessageID(), std::nullopt);
        EXPECT_FALSE(driver->running());
    }
}

TEST(ZibboRevealDriver, APaneOpenedAgainDuringARevealStartsItFromTheBeginning)
{
    RevealRig rig(RevealRig::Replies { { "R", "First words then many more words after them." } });
    auto first = rig.driver();
    rig.reveal("R");
    rig.advance(*first, 0.25);
    const int reached = first->revealStep();
    EXPECT_GT(reached, 1);
    first.reset();
    auto again = rig.driver();
    EXPECT_TRUE(again->running());
    EXPECT_LT(again->revealStep(), reached);
}

TEST(ZibboPulse, StillDotsAreEqualAndMovingDotsLagOneAnother)
{
    using namespace CorvelleUI::ZibboPulse;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(dotOpacity(dotPulse(std::nullopt, i)), 0.625);
        EXPECT_DOUBLE_EQ(dotScale(dotPulse(std::nullopt, i)), 0.925);
    }
    // The first dot peaks at t = 0.3 s; the middle one 0.75 / 2π × 1.2 s later, the last as much again.
    const double lag = 0.75 / (2 * std::numbers::pi) * 1.2;
    EXPECT_NEAR(lag, 0.14, 0.005);
    EXPECT_NEAR(dotPulse(0.3, 0), 1, 1e-12);
    EXPECT_NEAR(dotPulse(0.3 + lag, 1), 1, 1e-12);
    EXPECT_NEAR(dotPulse(0.3 + 2 * lag, 2), 1, 1e-12);
    EXPECT_LT(dotPulse(0.3, 1), 1);
    EXPECT_DOUBLE_EQ(dotScale(1), 1.10);
    EXPECT_DOUBLE_EQ(dotOpacity(0), 0.35);
}

TEST(ZibboPulse, TheAvatarAnimatesOnlyWhileTypingWithoutReducedMotionAndBlinksEvery3Point7Seconds)
{
    using namespace CorvelleUI::ZibboPulse;
    const AvatarFace idle = avatarFace(12.3, false, false);
    EXPECT_EQ(idle, AvatarFace {});
    EXPECT_EQ(avatarFace(12.3, false, true), AvatarFace {});
    const AvatarFace still = avatarFace(12.3, true, true);
    EXPECT_EQ(still.gazeY, 0.7);
    EXPECT_EQ(still.gazeX, 0);
    EXPECT_FALSE(still.blink);
    EXPECT_EQ(still.offsetY, std::optional<double>(0));

    struct Case {
        double t;
        bool blink;
    };
    for (const auto& test : { Case { 0, true }, Case { 0.119, true }, Case { 0.121, false }, Case { 3.7 * 10 + 0.05, true },
             Case { 3.7 * 10 + 0.2, false }, Case { 3.6, false } }) {
        EXPECT_EQ(avatarFace(test.t, true, false).blink, test.blink) << test.t;
    }
    const AvatarFace moving = avatarFace(1.3 / 4, true, false);
    EXPECT_NEAR(moving.gazeY, 0.85, 1e-12);
    EXPECT_NEAR(*moving.offsetY, 0.9, 1e-12);
    EXPECT_FALSE(moving.reducedMotion);
    EXPECT_EQ(moving.clock, 1.3 / 4);
}
