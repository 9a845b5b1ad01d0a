#include "CorvelleUI/Panels/DictationHUDModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using CorvelleUI::DictationHUDModel;
using CorvelleUI::FakeRepeatingTimers;
using Phase = DictationHUDModel::Phase;

namespace {

AppCore::Mode mode(std::string name, AppCore::ModeWeight weight)
{
    return AppCore::Mode("m", std::move(name), "", weight, std::nullopt, {}, AppCore::Mode::Scope::user);
}

struct HUD {
    explicit HUD(std::optional<bool> reduceMotion, bool installsDriver = true)
        : timers(std::make_shared<FakeRepeatingTimers>())
        , model(reduceMotion, installsDriver, timers)
    {
    }
    std::shared_ptr<FakeRepeatingTimers> timers;
    DictationHUDModel model;
};

} // namespace

TEST(DictationHUDModel, StartsHiddenWithItsInitialValues)
{
    HUD hud(false);
    EXPECT_EQ(hud.model.phase(), Phase::hidden);
    EXPECT_EQ(hud.model.modeName(), "");
    EXPECT_EQ(hud.model.modeWeight(), DictationHUDModel::Weight::light);
    EXPECT_EQ(hud.model.destinationLabel(), "Cursor");
    EXPECT_TRUE(hud.model.bars().isEmpty());
    EXPECT_EQ(hud.model.entrance(), 0);
    EXPECT_EQ(hud.timers->running(), 0U);
}

TEST(DictationHUDModel, ReadsTheSystemSettingOnlyWhenGivenNoReduceMotion)
{
    auto timers = std::make_shared<FakeRepeatingTimers>();
    EXPECT_TRUE(DictationHUDModel(std::nullopt, true, timers, [] { return true; }).reduceMotion());
    EXPECT_FALSE(DictationHUDModel(false, true, timers, [] { return true; }).reduceMotion());
}

TEST(DictationHUDModel, UnderReducedMotionShowsTheCardAtOnceWithoutATimer)
{
    HUD hud(true);
    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    EXPECT_EQ(hud.model.phase(), Phase::listening);
    EXPECT_EQ(hud.model.entrance(), 1);
    EXPECT_EQ(hud.model.stackScale(), 1);
    EXPECT_EQ(hud.model.stackOpacity(), 1);
    EXPECT_EQ(hud.timers->running(), 0U);
    // Thinking under reduced motion has no shimmer to play either.
    hud.model.startThinking();
    EXPECT_EQ(hud.timers->running(), 0U);
}

TEST(DictationHUDModel, SpringsInAtSixtyHertzAndStopsItsDriverOnceSettled)
{
    HUD hud(false);
    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    EXPECT_EQ(hud.model.entrance(), 0);
    ASSERT_EQ(hud.timers->running(), 1U);
    EXPECT_DOUBLE_EQ(hud.timers->lastInterval(), 1.0 / 60.0);

    hud.timers->fire();
    // v = 1/60 × 320, e = 1/60 × v: the fixed step, whatever time really passed.
    const double v = 320.0 / 60.0;
    EXPECT_DOUBLE_EQ(hud.model.entrance(), v / 60.0);

    double peak = 0;
    int ticks = 1;
    while (hud.timers->running() > 0 && ticks < 600) {
        hud.timers->fire();
        peak = std::max(peak, hud.model.entrance());
        ++ticks;
    }
    EXPECT_EQ(hud.timers->running(), 0U) << "a settled card has no timer";
    EXPECT_EQ(hud.model.entrance(), 1);
    EXPECT_EQ(hud.model.entranceVelocity(), 0);
    EXPECT_GT(peak, 1) << "the overshoot shows";
    EXPECT_GT(ticks, 10);
}

TEST(DictationHUDModel, KeepsTheNewestThirteenLevelsClampedAndOnlyWhileListening)
{
    HUD hud(true);
    hud.model.pushLevel(0.5);
    EXPECT_TRUE(hud.model.bars().isEmpty()) << "hidden";
    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    hud.model.pushLevel(1.7);
    hud.model.pushLevel(-0.2);
    hud.model.pushLevel(std::nan(""));
    EXPECT_EQ(hud.model.bars(), (QList<double> { 1.0, 0.0, 0.0 }));
    EXPECT_EQ(hud.model.glyphs()->meterHeights(), (QList<double> { 3, 3, 14, 3, 3 })) << "empty slots on the left";

    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    for (int i = 1; i <= 14; ++i) {
        hud.model.pushLevel(i / 100.0);
    }
    ASSERT_EQ(hud.model.bars().size(), 13);
    EXPECT_DOUBLE_EQ(hud.model.bars().front(), 0.02) << "the fourteenth level dropped the oldest";
    EXPECT_DOUBLE_EQ(hud.model.bars().back(), 0.14);
    const QList<double> heights = hud.model.glyphs()->meterHeights();
    EXPECT_DOUBLE_EQ(heights[0], 3 + 11 * 0.10);
    EXPECT_DOUBLE_EQ(heights[4], 3 + 11 * 0.14);

    hud.model.startThinking();
    hud.model.pushLevel(0.9);
    EXPECT_EQ(hud.model.bars().size(), 13);
}

TEST(DictationHUDModel, KeepsThePartialTextOnEmptyInputAndOutsideListening)
{
    HUD hud(true);
    hud.model.setPartial(QStringLiteral("early"));
    EXPECT_EQ(hud.model.partial(), "");
    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    EXPECT_EQ(hud.model.shownText(), QStringLiteral("Listening\u2026"));
    hud.model.setPartial(QStringLiteral("hello <b>&"));
    hud.model.setPartial(QString());
    EXPECT_EQ(hud.model.partial(), "hello <b>&");
    EXPECT_EQ(hud.model.shownText(), "hello <b>&");
    hud.model.startThinking();
    hud.model.setPartial(QStringLiteral("later"));
    EXPECT_EQ(hud.model.partial(), "hello <b>&");
}

TEST(DictationHUDModel, IgnoresADestinationLabelWhileHidden)
{
    HUD hud(true);
    hud.model.setDestinationLabel(QStringLiteral("Notepad"));
    EXPECT_EQ(hud.model.destinationLabel(), "Cursor");
    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    hud.model.setDestinationLabel(QStringLiteral("Notepad"));
    EXPECT_EQ(hud.model.destinationText(), QStringLiteral("\u2192 NOTEPAD"));
}

TEST(DictationHUDModel, HidesItselfOnTheThirtyFirstTickOfTheDeliveryFlash)
{
    for (bool reduceMotion : { false, true }) {
        SCOPED_TRACE(reduceMotion ? "reduced motion" : "full motion");
        HUD hud(reduceMotion);
        hud.model.markDelivered();
        EXPECT_EQ(hud.model.phase(), Phase::hidden) << "nothing to deliver from hidden";

        hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
        hud.model.startThinking();
        hud.model.markDelivered();
        EXPECT_EQ(hud.model.phase(), Phase::delivered);
        ASSERT_EQ(hud.timers->running(), 1U) << "the flash always plays";
        hud.timers->fire(30);
        EXPECT_EQ(hud.model.phase(), Phase::delivered);
        EXPECT_DOUBLE_EQ(hud.model.flashProgress(), 1.0);
        hud.timers->fire();
        EXPECT_EQ(hud.model.phase(), Phase::hidden);
        EXPECT_EQ(hud.timers->running(), 0U);
        EXPECT_EQ(hud.model.entrance(), 0);
        EXPECT_EQ(hud.model.flashProgress(), 0);
    }
}

TEST(DictationHUDModel, MovesBetweenPhasesOnlyAlongTheirRoads)
{
    struct Step {
        std::string name;
        std::function<void(DictationHUDModel&)> act;
        Phase expected;
        std::size_t timers;
    };
    HUD hud(true);
    const AppCore::Mode clean = mode("Clean", AppCore::ModeWeight::light);
    const std::vector<Step> steps = {
        { "listening from hidden needs begin", [](auto& m) { m.setPhase(Phase::listening); }, Phase::hidden, 0 },
        { "thinking from hidden", [](auto& m) { m.setPhase(Phase::thinking); }, Phase::hidden, 0 },
        { "begin", [&](auto& m) { m.begin(clean, "Mail"); }, Phase::listening, 0 },
        { "listening in listening", [](auto& m) { m.setPhase(Phase::listening); }, Phase::listening, 0 },
        { "thinking", [](auto& m) { m.setPhase(Phase::thinking); }, Phase::thinking, 0 },
        { "back to listening", [](auto& m) { m.setPhase(Phase::listening); }, Phase::listening, 0 },
        { "delivered straight from listening", [](auto& m) { m.setPhase(Phase::delivered); }, Phase::delivered, 1 },
        { "thinking from delivered", [](auto& m) { m.setPhase(Phase::thinking); }, Phase::delivered, 1 },
        { "listening from delivered", [](auto& m) { m.setPhase(Phase::listening); }, Phase::listening, 0 },
        { "hidden ends any phase", [](auto& m) { m.setPhase(Phase::hidden); }, Phase::hidden, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(hud.model);
        EXPECT_EQ(hud.model.phase(), step.expected);
        EXPECT_EQ(hud.timers->running(), step.timers);
    }
}

TEST(DictationHUDModel, ShimmersWhileThinkingAndStopsTheDriverWhenHidden)
{
    HUD hud(false);
    hud.model.begin(mode("Notes", AppCore::ModeWeight::heavy), "Mail");
    EXPECT_EQ(hud.model.modeWeight(), DictationHUDModel::Weight::heavy);
    hud.model.startThinking();
    hud.timers->fire(300);
    EXPECT_EQ(hud.timers->running(), 1U) << "the shimmer keeps it running after the spring settled";
    EXPECT_NEAR(hud.model.shimmerClock(), 5.0, 1e-9);
    const QList<double> opacities = hud.model.glyphs()->dotOpacities();
    const QList<double> scales = hud.model.glyphs()->dotScales();
    for (int i = 0; i < 3; ++i) {
        const double s = std::max(std::sin(4.2 * hud.model.shimmerClock() - 0.55 * i), 0.0);
        EXPECT_DOUBLE_EQ(opacities[i], 0.35 + 0.55 * s);
        EXPECT_DOUBLE_EQ(scales[i], 0.75 + 0.25 * s);
    }
    hud.model.hide();
    EXPECT_EQ(hud.timers->running(), 0U);
}

TEST(DictationHUDModel, WithoutItsOwnDriverAnimatesOnlyWhenTicked)
{
    HUD hud(false, false);
    int changes = 0;
    QObject::connect(&hud.model, &DictationHUDModel::changed, [&changes] { ++changes; });
    hud.model.begin(mode("Clean", AppCore::ModeWeight::raw), "Mail");
    EXPECT_EQ(hud.timers->running(), 0U);
    EXPECT_EQ(hud.model.modeWeight(), DictationHUDModel::Weight::raw);
    hud.model.tick(1.0 / 60.0);
    EXPECT_GT(hud.model.entrance(), 0);
    EXPECT_EQ(changes, 2);
}

TEST(DictationHUDModel, ShrinksAndFadesInTheLastFortyPercentOfTheFlash)
{
    HUD hud(false, false);
    hud.model.begin(mode("Clean", AppCore::ModeWeight::light), "Mail");
    for (int i = 0; i < 600 && hud.model.entrance() != 1; ++i) {
        hud.model.tick(1.0 / 60.0);
    }
    hud.model.markDelivered();
    hud.model.tick(0.1); // p = 0.2
    EXPECT_DOUBLE_EQ(hud.model.glyphs()->markScale(), 0.5 + 1.75 * 0.2);
    EXPECT_DOUBLE_EQ(hud.model.glyphs()->markOpacity(), 0.8);
    EXPECT_DOUBLE_EQ(hud.model.stackScale(), 1);
    hud.model.tick(0.3); // p = 0.8
    EXPECT_DOUBLE_EQ(hud.model.glyphs()->markScale(), 1.2 - 0.4 / 3);
    EXPECT_NEAR(hud.model.stackScale(), 0.5, 1e-12);
    EXPECT_NEAR(hud.model.stackOpacity(), 0.5, 1e-12);
}

TEST(QtRepeatingTimers, TicksUntilItsHandleIsDestroyedEvenFromInsideItsOwnTick)
{
    int argc = 1;
    char name[] = "CorvelleUITests";
    char* argv[] = { name, nullptr };
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    CorvelleUI::QtRepeatingTimers timers;
    int ticks = 0;
    std::unique_ptr<CorvelleUI::RepeatingTimer> handle;
    QEventLoop loop;
    handle = timers.start(1.0 / 60.0, [&] {
        if (++ticks == 3) {
            handle.reset();
            // Long enough for a fourth tick, were the timer still running.
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
        }
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit); // a bound, never reached when it works
    loop.exec();
    EXPECT_EQ(ticks, 3);
}
