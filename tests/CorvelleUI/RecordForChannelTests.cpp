#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>

#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Panels/RecordForChannelPanel.h"
#include "CorvelleUI/Panels/RecordForChannelViewModel.h"
#include "PanelFixture.h"

using ChannelsKit::AnalysisVisibility;
using ChannelsKit::Channel;
using ChannelsKit::MeetingType;
using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::RecordForChannelChoice;
using CorvelleUI::RecordForChannelMenu;
using CorvelleUI::RecordForChannelViewModel;

namespace {

Channel sheetChannel(std::string id, std::string name)
{
    Channel channel;
    channel.id = std::move(id);
    channel.name = std::move(name);
    return channel;
}

MeetingType sheetType(std::string id, std::string name, std::string visibility = "inherit",
    std::vector<std::string> viewers = {}, std::optional<std::string> emoji = std::nullopt)
{
    MeetingType type;
    type.id = std::move(id);
    type.name = std::move(name);
    type.analysisVisibility = std::move(visibility);
    type.analysisViewers = std::move(viewers);
    type.emoji = std::move(emoji);
    return type;
}

// Loaders whose answers wait until the test hands them over, by channel, in any order.
struct HeldSheetLoads {
    std::map<std::string, std::vector<std::function<void(std::vector<MeetingType>)>>> types;
    std::map<std::string, std::vector<std::function<void(std::vector<ChannelMemberDisplay>)>>> members;
    std::map<std::string, std::vector<MeetingType>> typeRows;
    std::map<std::string, std::vector<ChannelMemberDisplay>> memberRows;

    void answerTypes(const std::string& channel)
    {
        auto waiting = std::move(types[channel]);
        types.erase(channel);
        for (auto& done : waiting)
            done(typeRows[channel]);
    }
    void answerMembers(const std::string& channel)
    {
        auto waiting = std::move(members[channel]);
        members.erase(channel);
        for (auto& done : waiting)
            done(memberRows[channel]);
    }
};

struct SheetRig {
    HeldSheetLoads loads;
    std::vector<RecordForChannelChoice> started;
    int cancelled = 0;
    std::unique_ptr<RecordForChannelViewModel> model;

    explicit SheetRig(std::optional<std::string> me = std::string("me"), bool immediate = true)
    {
        loads.typeRows["design"] = { sheetType("weekly", "Weekly sync", "custom", { "u1", "u2" }, "\U0001F4C5"),
            sheetType("retro", "Retro", "owner_admins", { "u1" }), sheetType("odd", "Odd", "everyone") };
        loads.memberRows["design"] = { { "me", std::string("me@example.com"), "member" },
            { "u1", std::string("ann@example.com"), "member" }, { "u2", std::nullopt, "admin" } };
        loads.typeRows["ops"] = {};
        loads.memberRows["ops"]
            = { { "me", std::string("me@example.com"), "owner" }, { "u3", std::nullopt, "member" } };
        RecordForChannelViewModel::Inputs inputs;
        inputs.channels = { sheetChannel("design", "design"), sheetChannel("ops", "ops") };
        inputs.myUserID = me;
        inputs.myEmail = std::string("me@example.com");
        inputs.loadTypes = [this, immediate](const std::string& channel, auto done) {
            loads.types[channel].push_back(std::move(done));
            if (immediate)
                loads.answerTypes(channel);
        };
        inputs.loadMembers = [this, immediate](const std::string& channel, auto done) {
            loads.members[channel].push_back(std::move(done));
            if (immediate)
                loads.answerMembers(channel);
        };
        model = std::make_unique<RecordForChannelViewModel>(std::move(inputs));
        model->onStart = [this](const RecordForChannelChoice& choice) { started.push_back(choice); };
        model->onCancel = [this] { ++cancelled; };
    }
};

TEST(RecordForChannelViewModel, StartsEmptyAndLoadsTheFirstChannel)
{
    SheetRig rig;
    QAbstractItemModelTester tester(rig.model->people(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(rig.model->canStart());
    EXPECT_EQ(rig.model->channelTitle(), QStringLiteral("# "));
    EXPECT_EQ(rig.model->typeTitle(), QStringLiteral("None"));
    EXPECT_EQ(rig.model->subjectTitle(), QStringLiteral("You"));
    EXPECT_EQ(rig.model->visibilityTitle(), QStringLiteral("Everyone who can see the call"));
    bool loaded = false;
    rig.model->load([&] { loaded = true; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(rig.model->selectedChannelID(), std::optional<std::string>("design"));
    EXPECT_EQ(rig.model->types().size(), 3U);
    EXPECT_EQ(rig.model->people()->count(), 3);
    EXPECT_TRUE(rig.model->canStart());
    EXPECT_FALSE(rig.model->isLoading());
    // A second load keeps the channel in focus and asks nothing.
    rig.model->load();
    EXPECT_EQ(rig.model->selectedChannelID(), std::optional<std::string>("design"));
}

TEST(RecordForChannelViewModel, WithoutChannelsLoadsNothingAndCannotStart)
{
    RecordForChannelViewModel model({});
    bool loaded = false;
    model.load([&] { loaded = true; });
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(model.canStart());
    model.onStart = [](const RecordForChannelChoice&) { FAIL() << "no channel, no start"; };
    model.start();
}

TEST(RecordForChannelViewModel, DropsTheLoadsOfAChannelNoLongerInFocus)
{
    SheetRig rig("me", false);
    rig.model->selectChannel("design");
    rig.model->selectChannel("ops");
    EXPECT_TRUE(rig.model->isLoading());
    rig.loads.answerTypes("ops");
    rig.loads.answerMembers("ops");
    // design's answers come last and are dropped, its members never asked for.
    rig.loads.answerTypes("design");
    EXPECT_TRUE(rig.loads.members.find("design") == rig.loads.members.end());
    EXPECT_EQ(rig.model->selectedChannelID(), std::optional<std::string>("ops"));
    EXPECT_TRUE(rig.model->types().empty());
    ASSERT_EQ(rig.model->members().size(), 2U);
    EXPECT_EQ(rig.model->members()[1].userID, "u3");
    EXPECT_FALSE(rig.model->isLoading());
}

struct TypeDefaultsCase {
    std::string name;
    std::optional<std::string> typeID;
    AnalysisVisibility visibility;
    std::vector<std::string> viewers;
    QString title;
};

class RecordForChannelTypeDefaults : public ::testing::TestWithParam<TypeDefaultsCase> { };

TEST_P(RecordForChannelTypeDefaults, AChosenTypeSetsTheAudience)
{
    SheetRig rig;
    rig.model->load();
    // Whatever the user had set before is overwritten by the type's defaults.
    rig.model->setVisibility(AnalysisVisibility::custom);
    rig.model->toggleViewer(QStringLiteral("u2"));
    rig.model->selectType(GetParam().typeID);
    EXPECT_EQ(rig.model->visibility(), GetParam().visibility);
    EXPECT_EQ(rig.model->viewers(), GetParam().viewers);
    EXPECT_EQ(rig.model->typeTitle(), GetParam().title);
    EXPECT_EQ(rig.model->showsViewers(), GetParam().visibility == AnalysisVisibility::custom);
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordForChannelTypeDefaults,
    ::testing::Values(TypeDefaultsCase { "Custom", std::string("weekly"), AnalysisVisibility::custom, { "u1", "u2" },
                          QString::fromUtf8("\U0001F4C5 Weekly sync") },
        TypeDefaultsCase { "OwnerAdminsDropsViewers", std::string("retro"), AnalysisVisibility::ownerAdmins, {},
            QStringLiteral("Retro") },
        TypeDefaultsCase { "UnknownText", std::string("odd"), AnalysisVisibility::inherit, {}, QStringLiteral("Odd") },
        TypeDefaultsCase { "None", std::nullopt, AnalysisVisibility::inherit, {}, QStringLiteral("None") },
        TypeDefaultsCase { "UnknownID", std::string("gone"), AnalysisVisibility::inherit, {}, QStringLiteral("None") }),
    [](const auto& info) { return info.param.name; });

TEST(RecordForChannelViewModel, ViewersFollowTheVisibilityAndToggleInOrder)
{
    SheetRig rig;
    rig.model->load();
    rig.model->setVisibility(AnalysisVisibility::custom);
    for (const char* id : { "u1", "u2", "me", "u2" })
        rig.model->toggleViewer(QString::fromLatin1(id));
    EXPECT_EQ(rig.model->viewers(), (std::vector<std::string> { "u1", "me" }));
    EXPECT_TRUE(rig.model->isViewer("me"));
    const auto& people = rig.model->people()->rows();
    ASSERT_EQ(people.size(), 3);
    EXPECT_EQ(people[1].values, (QList<QVariant> { QStringLiteral("ann@example.com"), true }));
    EXPECT_EQ(people[2].values, (QList<QVariant> { QStringLiteral("U2"), false }));
    rig.model->setVisibility(AnalysisVisibility::participants);
    rig.model->setVisibility(AnalysisVisibility::custom);
    EXPECT_TRUE(rig.model->viewers().empty());
}

TEST(RecordForChannelViewModel, OnlyAnAdminAttributesTheCallToSomeoneElse)
{
    SheetRig rig;
    rig.model->load(); // a member of design
    EXPECT_FALSE(rig.model->isAdmin());
    EXPECT_EQ(rig.model->aboutCaption(), std::optional<std::string>("Only admins can attribute to someone else."));
    rig.model->selectSubject("u1");
    EXPECT_EQ(rig.model->subjectID(), "me");
    const auto about = rig.model->menuEntries(RecordForChannelMenu::about);
    ASSERT_EQ(about.size(), 3U);
    EXPECT_EQ(about[0], (CorvelleUI::RecordForChannelMenuEntry { "me", "record-for-channel-about-me", "You", true }));
    EXPECT_FALSE(about[1].enabled);
    EXPECT_FALSE(about[2].enabled);

    rig.model->selectChannel("ops"); // its owner
    EXPECT_TRUE(rig.model->isAdmin());
    EXPECT_EQ(rig.model->aboutCaption(), std::nullopt);
    rig.model->pick(RecordForChannelMenu::about, "u3");
    EXPECT_EQ(rig.model->subjectID(), "u3");
    EXPECT_EQ(rig.model->subjectTitle(), QStringLiteral("U3"));
    // A new channel in focus gives the subject back to the user.
    rig.model->selectChannel("ops");
    EXPECT_EQ(rig.model->subjectID(), "me");
}

TEST(RecordForChannelViewModel, AnUnknownUserIsNeverAnAdminAndStartsWithAnEmptySubject)
{
    SheetRig rig(std::nullopt);
    rig.model->load();
    EXPECT_FALSE(rig.model->isAdmin());
    EXPECT_EQ(rig.model->subjectID(), "");
    EXPECT_EQ(rig.model->subjectTitle(), QStringLiteral("You"));
    EXPECT_FALSE(rig.model->canChooseSubject(""));
    rig.model->start();
    ASSERT_EQ(rig.started.size(), 1U);
    EXPECT_EQ(rig.started[0].subjectID, "");
}

TEST(RecordForChannelViewModel, StartHandsTheWholeChoiceAndCancelOnlyCancels)
{
    SheetRig rig;
    rig.model->load();
    rig.model->pick(RecordForChannelMenu::type, "weekly");
    rig.model->start();
    rig.model->pick(RecordForChannelMenu::visibility, "participants");
    rig.model->pick(RecordForChannelMenu::type, "");
    rig.model->pick(RecordForChannelMenu::visibility, "participants");
    rig.model->start();
    ASSERT_EQ(rig.started.size(), 2U);
    EXPECT_EQ(rig.started[0],
        (RecordForChannelChoice {
            "design", "design", rig.model->types()[0], "me", AnalysisVisibility::custom, { "u1", "u2" } }));
    EXPECT_EQ(rig.started[1],
        (RecordForChannelChoice { "design", "design", std::nullopt, "me", AnalysisVisibility::participants, {} }));
    rig.model->cancel();
    EXPECT_EQ(rig.cancelled, 1);
    EXPECT_EQ(rig.started.size(), 2U);
}

TEST(RecordForChannelViewModel, ListsEachMenusEntriesWithTheirIdentifiers)
{
    SheetRig rig;
    rig.model->load();
    using Entry = CorvelleUI::RecordForChannelMenuEntry;
    EXPECT_EQ(rig.model->menuEntries(RecordForChannelMenu::channel),
        (std::vector<Entry> { { "design", "record-for-channel-channel-design", "# design", true },
            { "ops", "record-for-channel-channel-ops", "# ops", true } }));
    const auto types = rig.model->menuEntries(RecordForChannelMenu::type);
    ASSERT_EQ(types.size(), 4U);
    EXPECT_EQ(types[0], (Entry { "", "record-for-channel-type-none", "None", true }));
    EXPECT_EQ(types[2], (Entry { "retro", "record-for-channel-type-retro", "Retro", true }));
    EXPECT_EQ(rig.model->menuEntries(RecordForChannelMenu::visibility),
        (std::vector<Entry> {
            { "inherit", "record-for-channel-visibility-inherit", "Everyone who can see the call", true },
            { "participants", "record-for-channel-visibility-participants", "Participants only", true },
            { "owner_admins", "record-for-channel-visibility-owner_admins", "Person + admins", true },
            { "custom", "record-for-channel-visibility-custom", "Custom people\u2026", true } }));
    // A field's press asks for its menu at the place given.
    std::vector<RecordForChannelMenu> opened;
    rig.model->onOpenMenu = [&](RecordForChannelMenu menu, QPointF) { opened.push_back(menu); };
    rig.model->openMenu(QStringLiteral("about"), QPointF(10, 20));
    rig.model->openMenu(QStringLiteral("nothing"), QPointF(10, 20));
    EXPECT_EQ(opened, (std::vector<RecordForChannelMenu> { RecordForChannelMenu::about }));
}

TEST(RecordForChannelViewModel, ALoadAnsweringAfterTheModelIsGoneIsIgnored)
{
    auto rig = std::make_unique<SheetRig>("me", false);
    bool done = false;
    rig->model->load([&] { done = true; });
    auto pending = std::move(rig->loads.types["design"]);
    rig->model.reset();
    for (auto& answer : pending)
        answer({ sheetType("late", "Late") });
    EXPECT_FALSE(done);
}

struct RecordForChannelPanelFixture : CorvelleUITests::PanelFixture { };

TEST_F(RecordForChannelPanelFixture, ShowsTheSheetInThePalettesAppearanceWithoutATimerAndReleasesItsModel)
{
    CorvelleUI::RecordForChannelPanel panel(services());
    auto model = std::make_shared<RecordForChannelViewModel>(RecordForChannelViewModel::Inputs {});
    std::weak_ptr<RecordForChannelViewModel> weak = model;
    panel.show(std::move(model), CorvelleUI::HubPalette::night(), anchor);
    EXPECT_EQ(host->view(), QStringLiteral("RecordForChannelView"));
    EXPECT_EQ(host->property(QStringLiteral("dark")), QVariant(true));
    EXPECT_EQ(host->property(QStringLiteral("takesKeyboard")), QVariant(true));
    EXPECT_FALSE(panel.balloon().timerArmed());
    EXPECT_EQ(panel.model(), weak.lock());

    panel.show(std::make_shared<RecordForChannelViewModel>(RecordForChannelViewModel::Inputs {}),
        CorvelleUI::HubPalette::day(), anchor);
    EXPECT_EQ(host->property(QStringLiteral("dark")), QVariant(false));
    EXPECT_TRUE(weak.expired());

    panel.dismiss();
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(panel.model(), nullptr);
}

// The sheet opens beside the ghost's frame as the other panels there do, on the side facing the
// middle of the screen, 12 from the ghost, level with its middle where the screen's visible frame
// leaves room (8 inside it), and follows the ghost when placed again.
TEST_F(RecordForChannelPanelFixture, OpensBesideTheGhostOnTheSideFacingTheScreensMiddle)
{
    struct Case {
        const char* name;
        CorvelleUI::BalloonAnchor ghost;
        double left; // the sheet's left edge
        double bottom; // its bottom edge (y up)
    };
    // A 380 × 520 sheet on a 1280 × 1024 screen whose visible frame is 994 high.
    const Case cases[] = {
        // Docked right, low: left of the ghost, and held 8 above the visible frame's bottom.
        { "docked right, low", { CharacterKit::Rect(1100, 40, 150, 200), true }, 1100 - 12 - 380, 8 },
        // Left of the middle, high enough to centre on it.
        { "left, centred", { CharacterKit::Rect(60, 600, 150, 200), false }, 60 + 150 + 12, 700 - 260 },
        // Right of the middle, near the top: held 8 under the visible frame's top.
        { "right, high", { CharacterKit::Rect(900, 800, 150, 200), false }, 900 - 12 - 380, 994 - 8 - 520 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        host->fittingSize = { 380, 520 };
        CorvelleUI::RecordForChannelPanel panel(services());
        panel.show(std::make_shared<RecordForChannelViewModel>(RecordForChannelViewModel::Inputs {}),
            CorvelleUI::HubPalette::day(), item.ghost);
        const auto frame = host->frame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->minX(), item.left);
        EXPECT_EQ(frame->minY(), item.bottom);
        EXPECT_EQ(frame->width(), 380);
        EXPECT_EQ(frame->height(), 520);
        // Never over the ghost.
        const auto& ghost = item.ghost.frame;
        EXPECT_TRUE(frame->maxX() <= ghost.minX() || frame->minX() >= ghost.maxX());
    }

    // The ghost moves while the sheet is open: placed again, the sheet follows it.
    auto scene = services();
    std::optional<CorvelleUI::BalloonAnchor> ghostNow = cases[1].ghost;
    scene.anchorNow = [&] { return ghostNow; };
    host->fittingSize = { 380, 520 };
    CorvelleUI::RecordForChannelPanel panel(scene);
    panel.show(std::make_shared<RecordForChannelViewModel>(RecordForChannelViewModel::Inputs {}),
        CorvelleUI::HubPalette::day(), cases[1].ghost);
    ghostNow = CorvelleUI::BalloonAnchor { CharacterKit::Rect(260, 600, 150, 200), false };
    host->placeAgain();
    ASSERT_TRUE(host->frame());
    EXPECT_EQ(host->frame()->minX(), 260 + 150 + 12);
}

} // namespace
