#include "CorvelleUI/DeferredPanelHost.h"

#include <memory>

#include <gtest/gtest.h>

#include "CorvelleUI/FakePanelHost.h"

using CorvelleUI::DeferredPanelHost;
using CorvelleUI::FakePanelHost;
using CorvelleUI::PanelContent;

namespace {

const CorvelleUI::PanelPlacement atOrigin = [](const CharacterKit::Size&) { return CharacterKit::Point(10, 20); };

struct Counted {
    int made = 0;
    std::shared_ptr<FakePanelHost> host = std::make_shared<FakePanelHost>();
    std::function<std::shared_ptr<CorvelleUI::PanelHost>()> make()
    {
        return [this] {
            ++made;
            return host;
        };
    }
};

} // namespace

TEST(DeferredPanelHost, MakesTheRealHostOnceAtItsFirstShowAndHandsEverythingOn)
{
    Counted counted;
    DeferredPanelHost deferred(counted.make());
    // Before anything is shown: nothing made, nothing to close, no frame or window.
    deferred.close();
    EXPECT_FALSE(deferred.isShown());
    EXPECT_FALSE(deferred.frame());
    EXPECT_EQ(deferred.panelWindow(), nullptr);
    EXPECT_EQ(counted.made, 0);
    EXPECT_EQ(DeferredPanelHost::behind(&deferred), nullptr);

    deferred.show(PanelContent { .view = "GuardianBalloonView" }, atOrigin);
    deferred.show(PanelContent { .view = "EmptyTakeBalloonView" }, atOrigin);
    EXPECT_EQ(counted.made, 1);
    EXPECT_EQ(counted.host->showCount, 2);
    EXPECT_EQ(counted.host->view(), "EmptyTakeBalloonView");
    EXPECT_TRUE(deferred.isShown());
    ASSERT_TRUE(deferred.frame());
    EXPECT_EQ(deferred.frame()->origin.x, 10);
    EXPECT_EQ(deferred.frame()->origin.y, 20);
    EXPECT_EQ(DeferredPanelHost::behind(&deferred), counted.host.get());

    deferred.close();
    EXPECT_EQ(counted.host->closeCount, 1);
    EXPECT_FALSE(deferred.isShown());
}

TEST(DeferredPanelHost, AViewMadeAheadMakesTheRealHostToo)
{
    Counted counted;
    DeferredPanelHost deferred(counted.make());
    deferred.prepare("NotepadPanelView");
    EXPECT_EQ(counted.made, 1);
    EXPECT_EQ(counted.host->prepared, std::vector<QString> { "NotepadPanelView" });
    deferred.show(PanelContent { .view = "NotepadPanelView" }, atOrigin);
    EXPECT_EQ(counted.made, 1);
}

TEST(DeferredPanelHost, AHostThatCouldNotBeMadeShowsNothingAndIsNotAskedForAgain)
{
    int asked = 0;
    DeferredPanelHost deferred([&asked]() -> std::shared_ptr<CorvelleUI::PanelHost> {
        ++asked;
        return nullptr;
    });
    deferred.show(PanelContent { .view = "GuardianBalloonView" }, atOrigin);
    deferred.prepare("GuardianBalloonView");
    deferred.close();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(deferred.isShown());
    EXPECT_FALSE(deferred.frame());
}

TEST(DeferredPanelHost, AnyOtherHostIsItsOwnHostBehind)
{
    FakePanelHost fake;
    EXPECT_EQ(DeferredPanelHost::behind(&fake), &fake);
}
