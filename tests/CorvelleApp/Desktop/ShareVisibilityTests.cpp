// The screen-share choice: its settings model over the flags, and the process-wide provider the
// desktop services point at it.
#include <map>

#include <QVariant>
#include <gtest/gtest.h>

#include "CorvelleApp/Desktop/DesktopServicesArea.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "Store/MemoryModeStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Sleeper.h"

using namespace CorvelleApp;

namespace {

// The model over flags kept here, with what it wrote and applied.
struct ShareHarness {
    ShareHarness()
        : model([this](const char* key) { return flags[key]; },
            [this](const char* key, bool value) {
                flags[key] = value;
                writes.emplace_back(key, value);
            },
            [this](bool visible) { applied.push_back(visible); })
    {
        QObject::connect(&model, &CorvelleUI::ShareVisibilityModel::changed, [this] { ++changes; });
    }
    std::map<std::string, bool> flags;
    std::vector<std::pair<std::string, bool>> writes;
    std::vector<bool> applied;
    int changes = 0;
    CorvelleUI::ShareVisibilityModel model;
};

using Write = std::pair<std::string, bool>;

} // namespace

TEST(ShareVisibilityModel, IsVisibleUntilTheFlagIsSetAndTogglesBackAndForth)
{
    ShareHarness h;
    EXPECT_TRUE(h.model.isVisibleInShares());
    EXPECT_FALSE(h.model.property("hidden").toBool());

    h.model.toggle();
    EXPECT_FALSE(h.model.property("visibleInShares").toBool());
    h.model.toggle();
    EXPECT_TRUE(h.model.isVisibleInShares());
    EXPECT_EQ(h.writes, (std::vector<Write> { { "privacy.shareHidden", true }, { "privacy.shareHidden", false } }));
    EXPECT_EQ(h.applied, (std::vector<bool> { false, true }));
    EXPECT_EQ(h.changes, 2);
}

TEST(ShareVisibilityModel, ApplyWritesNothingAndSettingTheCurrentValueStillWritesAndApplies)
{
    ShareHarness h;
    h.flags["privacy.shareHidden"] = true;
    h.model.apply();
    EXPECT_TRUE(h.writes.empty());
    EXPECT_EQ(h.applied, std::vector<bool> { false });

    h.model.setProperty("hidden", true);
    EXPECT_EQ(h.writes, (std::vector<Write> { { "privacy.shareHidden", true } }));
    EXPECT_EQ(h.applied, (std::vector<bool> { false, false }));
    h.model.setVisibleInShares(true);
    EXPECT_EQ(h.writes.back(), (Write { "privacy.shareHidden", false }));
    EXPECT_EQ(h.applied.back(), true);
    EXPECT_EQ(h.changes, 3);
}

TEST(ShareVisibility, TheProviderReadsTheStoresFlagThroughTheDesktopServicesModel)
{
    const auto flags = std::make_shared<Store::MemoryModeStore>();
    const auto executor = std::make_shared<Support::ThreadPoolExecutor>();
    const auto clock = std::make_shared<Support::ManualClock>();
    {
        DesktopServicesArea area({
            .dataHome = {},
            .defaults = nullptr,
            .settings = nullptr,
            .flags = flags,
            .variable = [](const std::string&) { return std::optional<std::string>(); },
            .showNotice = [](const std::string&, const std::string&, std::function<void()>) {},
            .relaunch = [](const std::filesystem::path&) {},
            .executor = executor,
            .mainQueue = std::make_shared<Support::ManualMainQueue>(),
            .sleeper = std::make_shared<Support::ManualSleeper>(clock),
        });
        EXPECT_TRUE(CorvelleUI::ShareVisibility::isVisibleInShares());
        flags->setFlag("privacy.shareHidden");
        EXPECT_FALSE(CorvelleUI::ShareVisibility::isVisibleInShares());
        area.shareVisibility()->toggle();
        EXPECT_FALSE(flags->isFlagSet("privacy.shareHidden"));
        EXPECT_TRUE(CorvelleUI::ShareVisibility::isVisibleInShares());
        // Nothing to follow on X11, and nothing registered twice.
        EXPECT_FALSE(CorvelleUI::ShareVisibility::installOcclusionObserver());
    }
    // Without its model (the services gone) windows read as visible.
    flags->setFlag("privacy.shareHidden");
    EXPECT_TRUE(CorvelleUI::ShareVisibility::isVisibleInShares());
}
