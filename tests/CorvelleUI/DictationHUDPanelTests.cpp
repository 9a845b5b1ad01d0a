#include "CorvelleUI/Panels/DictationHUDPanel.h"

#include <gtest/gtest.h>

#include "PanelFixture.h"

using CorvelleUI::BalloonAnchor;
using CorvelleUI::DictationHUDPanel;
using CorvelleUI::FakeRepeatingTimers;

namespace {

struct DictationHUDPanelFixture : ::testing::Test, CorvelleUITests::PanelScene {
    std::shared_ptr<FakeRepeatingTimers> driverTimers = std::make_shared<FakeRepeatingTimers>();
    DictationHUDPanel panel { { host, screens, driverTimers, false, nullptr } };
};

} // namespace

TEST_F(DictationHUDPanelFixture, SitsBesideTheGhostOnItsSideAndClosesWhenTheCardHidesItself)
{
    host->fittingSize = { 200, 50 };
    struct Case {
        BalloonAnchor anchor;
        CharacterKit::Rect frame;
    };
    const std::vector<Case> cases = {
        { { CharacterKit::Rect(1100, 40, 150, 200), true }, CharacterKit::Rect(1042, 246, 200, 50) },
        { { CharacterKit::Rect(0, 300, 150, 200), false }, CharacterKit::Rect(8, 506, 200, 50) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor.dockedRight ? "docked right" : "docked left");
        panel.model().beginTake(QStringLiteral("Clean"), CorvelleUI::DictationHUDModel::Weight::light, "Mail");
        panel.place(c.anchor);
        ASSERT_TRUE(host->isShown());
        EXPECT_EQ(host->view(), "DictationHUDView");
        EXPECT_EQ(*host->frame(), c.frame);
        EXPECT_EQ(host->property("ghostOnRight").toBool(), c.anchor.dockedRight);
        EXPECT_EQ(host->current->content.model.get(), &panel.model());
        EXPECT_EQ(panel.lastAnchor(), c.anchor);

        // Delivered: the flash plays on the driver, and its end closes the window.
        EXPECT_EQ(driverTimers->running(), 1U);
        panel.model().markDelivered();
        driverTimers->fire(31);
        EXPECT_EQ(panel.model().phase(), CorvelleUI::DictationHUDModel::Phase::hidden);
        EXPECT_FALSE(host->isShown());
        EXPECT_EQ(driverTimers->running(), 0U);
    }
}
