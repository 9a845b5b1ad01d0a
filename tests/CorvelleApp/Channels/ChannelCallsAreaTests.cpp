// Recording a call for a channel as the application wires it: the record-for-channel sheet over a
// channel service, beside a fake ghost, with its four menus as top-level menus.

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include <QAction>
#include <QMenu>

#include "CallPipeline/LiveTranscript.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/RealtimeFrames.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Channels/ChannelCallMenus.h"
#include "CorvelleApp/Channels/ChannelCallsArea.h"
#include "CorvelleApp/TestApplication.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "CorvelleUI/FakePanelHost.h"
#include "CorvelleUI/Panels/RecordForChannelPanel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using ChannelsKit::ChannelsError;
using CorvelleUI::RecordForChannelMenu;
using CorvelleUI::RecordForChannelViewModel;

// Answers the sheet's two reads; everything else is refused. `failReads` makes both throw.
class SheetService final : public ChannelsKit::ChannelsService {
public:
    std::mutex mutex;
    std::vector<std::string> asked;
    bool failReads = false;

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override
    {
        return { "t", "u-me", "me@example.com" };
    }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string& channelID, std::stop_token) override
    {
        note("members " + channelID);
        if (failReads)
            throw ChannelsError(ChannelsError::Kind::network);
        return { { channelID, "u-me", ChannelsKit::ChannelRole::member, std::nullopt },
            { channelID, "u-ann", ChannelsKit::ChannelRole::admin, std::nullopt } };
    }
    // Channels whose type reads fail.
    std::set<std::string> failTypesOf;
    std::vector<ChannelsKit::MeetingType> listMeetingTypes(const std::string& channelID, std::stop_token) override
    {
        note("types " + channelID);
        if (failReads || failTypesOf.contains(channelID))
            throw std::runtime_error("502");
        ChannelsKit::MeetingType weekly;
        weekly.id = "weekly";
        weekly.channelID = channelID;
        weekly.name = "Weekly sync";
        return { weekly };
    }
    bool failSessions = false;
    std::vector<std::string> sessions;
    ChannelsKit::CallSession createSession(const std::string& channelID, const ChannelsKit::OptionalText& meetingID,
        const ChannelsKit::OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const ChannelsKit::TextList& participants, std::stop_token) override
    {
        std::string people;
        for (const auto& participant : participants)
            people += participant + ",";
        note("session " + channelID + " " + meetingID.value_or("-") + " " + meetingTypeID.value_or("-") + " " + title
            + " " + visibility + " " + people);
        if (failSessions)
            throw ChannelsError::server("500");
        ChannelsKit::CallSession session;
        session.id = "s-" + std::to_string(asked.size());
        session.channelID = channelID;
        session.meetingTypeID = meetingTypeID;
        session.title = title;
        session.visibility = visibility;
        session.participants = participants;
        made.push_back(session);
        return session;
    }
    std::vector<ChannelsKit::CallSession> made;
    bool failContribute = false;
    std::vector<ChannelsKit::Contribution> contributions;
    void joinSession(const std::string& sessionID, std::stop_token) override { note("join " + sessionID); }
    std::optional<ChannelsKit::CallSession> getSession(const std::string& sessionID, std::stop_token) override
    {
        note("get " + sessionID);
        for (const auto& session : made)
            if (session.id == sessionID)
                return session;
        return std::nullopt;
    }
    ChannelsKit::ChannelRecording contribute(const ChannelsKit::Contribution& contribution, std::stop_token) override
    {
        note("contribute " + contribution.sessionID);
        if (failContribute)
            throw ChannelsError::server("500");
        const std::lock_guard lock(mutex);
        contributions.push_back(contribution);
        return {};
    }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelsKit::ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus,
        std::optional<std::int64_t>, const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }

private:
    void note(std::string call)
    {
        const std::lock_guard lock(mutex);
        asked.push_back(std::move(call));
    }
};

// A time `seconds` into a recording that began at `recordingMs`, in epoch milliseconds.
double startMs(double recordingMs, double seconds)
{
    return recordingMs + seconds * 1000;
}

struct ChannelCallsRig {
    CorvelleAppTests::TestApplication application { "offscreen" };
    std::shared_ptr<SheetService> service = std::make_shared<SheetService>();
    std::shared_ptr<Support::InlineExecutor> executor = std::make_shared<Support::InlineExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<CorvelleUI::FakePanelHost> host = std::make_shared<CorvelleUI::FakePanelHost>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = [] {
        auto s = std::make_shared<CharacterKit::FakeScreens>();
        s->list = { { CharacterKit::Rect(0, 0, 1280, 1024), CharacterKit::Rect(0, 0, 1280, 994) } };
        return s;
    }();
    std::optional<CorvelleUI::BalloonAnchor> anchor
        = CorvelleUI::BalloonAnchor { CharacterKit::Rect(1100, 40, 150, 200), true };
    bool recording = false;
    // Whether the recordings the sheet starts have a live session.
    bool live = true;
    double clockMs = 1'741'089'600'000;
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    struct Offer {
        std::string label;
        std::function<void()> share;
    };
    std::vector<Offer> offers;
    int starts = 0;
    bool night = true;
    std::vector<std::optional<CorvelleUI::CallRibbonState>> ribbons;
    std::vector<std::vector<CorvelleUI::ChannelShareTarget>> targets;
    std::vector<std::string> notices;
    std::shared_ptr<CorvelleApp::ChannelCallsArea> area;

    explicit ChannelCallsRig(
        std::vector<ChannelsKit::Channel> channels = { { .id = "c-design", .ownerID = "u-ann", .name = "design" } })
    {
        auto list = CorvelleUI::ChannelsViewModel::create(service, {},
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr }, std::move(channels),
            ChannelsKit::ChannelsIdentity { "t", "u-me", "me@example.com" });
        area = CorvelleApp::ChannelCallsArea::create({
            .service = service,
            .channels = list,
            .panelServices = { host, timers, screens },
            .anchor = [this] { return anchor; },
            .palette = [this] { return night ? CorvelleUI::HubPalette::night() : CorvelleUI::HubPalette::day(); },
            .isRecording = [this] { return recording; },
            // As the call road does: the recording starts, and its live session with it.
            .startRecording =
                [this] {
                    ++starts;
                    recording = true;
                    if (live)
                        area->callStarted();
                    else
                        area->callStartedWithoutLiveSession();
                },
            .setRibbon
            = [this](const std::optional<CorvelleUI::CallRibbonState>& ribbon) { ribbons.push_back(ribbon); },
            .offerShare =
                [this](const std::string& label, std::function<void()> share) {
                    offers.push_back({ label, std::move(share) });
                },
            .showNotice
            = [this](const std::string& text, const std::string&, std::function<void()>) { notices.push_back(text); },
            .nowMs = [this] { return clockMs; },
            .setAdHocShareTargets
            = [this](std::vector<CorvelleUI::ChannelShareTarget> shown) { targets.push_back(std::move(shown)); },
            .store = store,
            .executor = executor,
            .mainQueue = mainQueue,
        });
    }
    RecordForChannelViewModel* sheet() const { return area->recordForChannelPanel()->model().get(); }
};

TEST(ChannelCallsArea, OpensTheSheetAtTheGhostOnceTheFirstChannelHasLoaded)
{
    ChannelCallsRig rig;
    EXPECT_TRUE(rig.area->hasChannels());
    rig.area->openRecordForChannel();
    // Nothing shows before the loads are back on the UI thread.
    EXPECT_FALSE(rig.host->isShown());
    rig.mainQueue->drain();
    ASSERT_TRUE(rig.host->isShown());
    EXPECT_EQ(rig.host->view(), QStringLiteral("RecordForChannelView"));
    EXPECT_EQ(rig.host->property(QStringLiteral("dark")), QVariant(true));
    EXPECT_EQ(rig.service->asked, (std::vector<std::string> { "types c-design", "members c-design" }));
    ASSERT_NE(rig.sheet(), nullptr);
    EXPECT_EQ(rig.sheet()->types().size(), 1U);
    // Only the user's own row carries an address; each row its role's text.
    EXPECT_EQ(rig.sheet()->members(),
        (std::vector<CorvelleUI::ChannelMemberDisplay> {
            { "u-me", std::string("me@example.com"), "member" }, { "u-ann", std::nullopt, "admin" } }));
    EXPECT_FALSE(rig.sheet()->isAdmin());
}

TEST(ChannelCallsArea, StartClosesTheSheetAndRecordsOnlyWhenNothingRecords)
{
    for (const bool alreadyRecording : { false, true }) {
        ChannelCallsRig rig;
        rig.recording = alreadyRecording;
        rig.area->openRecordForChannel();
        rig.mainQueue->drain();
        ASSERT_NE(rig.sheet(), nullptr);
        rig.sheet()->pick(RecordForChannelMenu::type, "weekly");
        rig.sheet()->start();
        EXPECT_FALSE(rig.host->isShown());
        EXPECT_EQ(rig.area->recordForChannelPanel()->model(), nullptr);
        EXPECT_EQ(rig.starts, alreadyRecording ? 0 : 1);
        EXPECT_EQ(rig.area->pendingChoice().has_value(), !alreadyRecording);
        if (!alreadyRecording) {
            EXPECT_EQ(rig.area->pendingChoice()->channelID, "c-design");
            ASSERT_TRUE(rig.area->pendingChoice()->meetingType.has_value());
            EXPECT_EQ(rig.area->pendingChoice()->meetingType->id, "weekly");
        }
    }
}

TEST(ChannelCallsArea, CancelClosesAndUnreadableChannelsStillOpenAnEmptySheet)
{
    ChannelCallsRig rig;
    rig.service->failReads = true;
    rig.night = false;
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    ASSERT_NE(rig.sheet(), nullptr);
    EXPECT_EQ(rig.host->property(QStringLiteral("dark")), QVariant(false));
    EXPECT_TRUE(rig.sheet()->types().empty());
    EXPECT_TRUE(rig.sheet()->members().empty());
    EXPECT_EQ(rig.sheet()->subjectTitle(), QStringLiteral("You"));
    rig.sheet()->cancel();
    EXPECT_FALSE(rig.host->isShown());
    EXPECT_EQ(rig.starts, 0);
}

TEST(ChannelCallsArea, WithoutChannelsOrAGhostFrameThereIsNoSheet)
{
    {
        ChannelCallsRig rig(std::vector<ChannelsKit::Channel> {});
        EXPECT_FALSE(rig.area->hasChannels());
    }
    ChannelCallsRig rig;
    rig.anchor.reset();
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    EXPECT_FALSE(rig.host->isShown());
}

TEST(ChannelCallMenus, ListEachEntryWithItsTitleIdentifierAndStateAndPickIntoTheSheet)
{
    CorvelleAppTests::TestApplication application("offscreen");
    RecordForChannelViewModel::Inputs inputs;
    inputs.channels
        = { { .id = "c1", .ownerID = "o", .name = "design" }, { .id = "c2", .ownerID = "o", .name = "ops" } };
    inputs.myUserID = std::string("u-me");
    inputs.loadMembers = [](const std::string&, auto done) {
        done({ { "u-me", std::string("me@example.com"), "member" },
            { "u-ann", std::string("ann@example.com"), "member" } });
    };
    RecordForChannelViewModel model(std::move(inputs));
    model.load();

    const auto read = [&](RecordForChannelMenu menu) {
        std::vector<std::tuple<std::string, std::string, bool>> entries;
        const auto built = CorvelleApp::ChannelCallMenus::build(model, menu, false);
        for (QAction* action : built->actions())
            entries.emplace_back(action->objectName().toStdString(), action->text().toStdString(), action->isEnabled());
        return entries;
    };
    using Entries = std::vector<std::tuple<std::string, std::string, bool>>;
    EXPECT_EQ(read(RecordForChannelMenu::channel),
        (Entries { { "record-for-channel-channel-c1", "# design", true },
            { "record-for-channel-channel-c2", "# ops", true } }));
    EXPECT_EQ(read(RecordForChannelMenu::type), (Entries { { "record-for-channel-type-none", "None", true } }));
    EXPECT_EQ(read(RecordForChannelMenu::about),
        (Entries { { "record-for-channel-about-u-me", "You", true },
            { "record-for-channel-about-u-ann", "ann@example.com", false } }));
    EXPECT_EQ(read(RecordForChannelMenu::visibility),
        (Entries { { "record-for-channel-visibility-inherit", "Everyone who can see the call", true },
            { "record-for-channel-visibility-participants", "Participants only", true },
            { "record-for-channel-visibility-owner_admins", "Person + admins", true },
            { "record-for-channel-visibility-custom", "Custom people\u2026", true } }));

    const auto visibility = CorvelleApp::ChannelCallMenus::build(model, RecordForChannelMenu::visibility, true);
    visibility->actions().at(3)->trigger();
    EXPECT_EQ(model.visibility(), ChannelsKit::AnalysisVisibility::custom);
    const auto channels = CorvelleApp::ChannelCallMenus::build(model, RecordForChannelMenu::channel, false);
    channels->actions().at(1)->trigger();
    EXPECT_EQ(model.selectedChannelID(), std::optional<std::string>("c2"));
    EXPECT_EQ(model.visibility(), ChannelsKit::AnalysisVisibility::inherit);
}

TEST(ChannelCallsArea, NamesPresenceEntriesAndTheUserAsTheRibbonShowsThem)
{
    using Dot = CorvelleUI::CallRibbonState::PresenceDot;
    const struct {
        ChannelsKit::PresenceEntry entry;
        Dot dot;
    } entries[] = {
        { { "key-1", { { "uid", "u-bob" }, { "name", "bob" } } }, { "u-bob", "bob" } },
        { { "key-2", { { "name", "ann" } } }, { "key-2", "ann" } },
        { { "key-3", { { "uid", "" }, { "name", "" } } }, { "key-3", "Someone" } },
        { { "key-4", {} }, { "key-4", "Someone" } },
    };
    for (const auto& [entry, dot] : entries)
        EXPECT_EQ(CorvelleApp::ChannelCallsArea::presenceDot(entry), dot) << entry.key;

    EXPECT_EQ(CorvelleApp::ChannelCallsArea::displayName(std::string("ada.l@example.com")), "ada.l");
    EXPECT_EQ(CorvelleApp::ChannelCallsArea::displayName(std::string("@example.com")), "Someone");
    EXPECT_EQ(CorvelleApp::ChannelCallsArea::displayName(std::nullopt), "Someone");
    EXPECT_EQ(CorvelleApp::ChannelCallsArea::unreachableText("design"),
        "Couldn't reach #design \u2014 this call stays on this computer.");
}

TEST(ChannelCallsArea, TheSheetsStartMakesTheChosenSessionAndOffersNoOtherChannelMeanwhile)
{
    ChannelCallsRig rig;
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    ASSERT_NE(rig.sheet(), nullptr);
    rig.sheet()->pick(RecordForChannelMenu::type, "weekly");
    rig.sheet()->pick(RecordForChannelMenu::visibility, "participants");
    rig.service->asked.clear();
    rig.sheet()->start();
    EXPECT_EQ(rig.starts, 1);
    // The call started while its session was on its way: no channel to share to, no anchoring.
    ASSERT_EQ(rig.targets.size(), 1U);
    EXPECT_TRUE(rig.targets[0].empty());
    EXPECT_TRUE(rig.area->coordinator()->explicitAnchorPending());
    ASSERT_EQ(rig.service->asked.size(), 1U);
    EXPECT_EQ(rig.service->asked[0].rfind("session c-design - weekly Weekly sync \u00B7 ", 0), 0U)
        << rig.service->asked[0];
    EXPECT_TRUE(rig.service->asked[0].ends_with(" channel u-me,")) << rig.service->asked[0];
    rig.mainQueue->drain();
    EXPECT_FALSE(rig.area->coordinator()->explicitAnchorPending());
    const auto& anchor = rig.area->coordinator()->anchor();
    ASSERT_TRUE(anchor.has_value());
    EXPECT_TRUE(anchor->explicitConsent);
    EXPECT_EQ(anchor->analysisVisibilityOverride, std::optional<std::string>("participants"));
    EXPECT_EQ(anchor->analysisSubjectOverride, std::optional<std::string>("u-me"));
    ASSERT_FALSE(rig.ribbons.empty());
    ASSERT_TRUE(rig.ribbons.back().has_value());
    EXPECT_EQ(rig.ribbons.back()->headline(), "# design \u00B7 " + anchor->session.title);
    EXPECT_TRUE(rig.notices.empty());
}

TEST(ChannelCallsArea, ASessionThatCannotBeMadeLeavesTheCallHereAndSaysSo)
{
    ChannelCallsRig rig;
    rig.service->failSessions = true;
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    ASSERT_NE(rig.sheet(), nullptr);
    rig.sheet()->start();
    rig.mainQueue->drain();
    EXPECT_EQ(rig.starts, 1);
    EXPECT_FALSE(rig.area->coordinator()->anchor().has_value());
    EXPECT_FALSE(rig.area->coordinator()->explicitAnchorPending());
    EXPECT_EQ(
        rig.notices, (std::vector<std::string> { "Couldn't reach #design \u2014 this call stays on this computer." }));
}

TEST(ChannelCallsArea, TheBandsShareAnchorsTheRunningCallWithTheTypeReadFromItsChannel)
{
    ChannelCallsRig rig;
    rig.recording = true;
    rig.area->callStarted();
    rig.mainQueue->drain();
    // No meeting fits (the service lists none): the band offers the channels.
    ASSERT_FALSE(rig.targets.empty());
    EXPECT_EQ(rig.targets.back().size(), 1U);
    rig.area->adHocShare("c-design", std::string("weekly"));
    EXPECT_TRUE(rig.targets.back().empty());
    rig.mainQueue->drain();
    const auto& anchor = rig.area->coordinator()->anchor();
    ASSERT_TRUE(anchor.has_value());
    EXPECT_EQ(anchor->channelName, "design");
    ASSERT_TRUE(anchor->type.has_value());
    EXPECT_EQ(anchor->type->id, "weekly");
    EXPECT_EQ(anchor->session.meetingTypeID, std::optional<std::string>("weekly"));
    EXPECT_EQ(anchor->analysisVisibilityOverride, std::nullopt);
    EXPECT_TRUE(anchor->explicitConsent);
    // Once anchored, a second share does nothing.
    const auto asked = rig.service->asked.size();
    rig.area->adHocShare("c-design", std::nullopt);
    rig.mainQueue->drain();
    EXPECT_EQ(rig.service->asked.size(), asked);
}

std::vector<std::string> typeReadsIn(const std::vector<std::string>& asked)
{
    std::vector<std::string> reads;
    for (const auto& call : asked)
        if (call.starts_with("types "))
            reads.push_back(call.substr(6));
    return reads;
}

TEST(ChannelCallsArea, ShareTargetsShowTheTypesReadOnceAndAFailedReadIsAskedAgainAMinuteLater)
{
    ChannelCallsRig rig({ { .id = "c-design", .ownerID = "u-ann", .name = "design" },
        { .id = "c-ops", .ownerID = "u-ann", .name = "ops" } });
    rig.service->failTypesOf = { "c-ops" };
    // The first call lists every channel without types and starts one read per channel.
    auto targets = rig.area->channelShareTargets();
    ASSERT_EQ(targets.size(), 2U);
    EXPECT_EQ(targets[0], (CorvelleUI::ChannelShareTarget { "c-design", "design", {} }));
    EXPECT_EQ(targets[1], (CorvelleUI::ChannelShareTarget { "c-ops", "ops", {} }));
    EXPECT_EQ(typeReadsIn(rig.service->asked), (std::vector<std::string> { "c-design", "c-ops" }));
    rig.mainQueue->drain();

    const CorvelleUI::ChannelShareType weekly { "weekly", "Weekly sync", std::nullopt };
    const struct {
        const char* name;
        double laterMs;
        bool opsReadable;
        std::vector<std::string> reads;
        std::vector<CorvelleUI::ChannelShareType> opsTypes;
    } steps[] = {
        { "read ones are kept, a failed one waits", 1000, false, {}, {} },
        { "still within the minute", 59'000, false, {}, {} },
        { "a minute after the failure it is asked again", 60'000, false, { "c-ops" }, {} },
        { "and again a minute after that, now with an answer", 120'000, true, { "c-ops" }, { weekly } },
        { "an answered channel is never asked again", 400'000, true, {}, { weekly } },
    };
    const double start = rig.clockMs;
    for (const auto& step : steps) {
        rig.clockMs = start + step.laterMs;
        if (step.opsReadable)
            rig.service->failTypesOf.clear();
        rig.service->asked.clear();
        rig.area->channelShareTargets();
        EXPECT_EQ(typeReadsIn(rig.service->asked), step.reads) << step.name;
        rig.mainQueue->drain();
        targets = rig.area->channelShareTargets();
        ASSERT_EQ(targets.size(), 2U);
        EXPECT_EQ(targets[0].types, std::vector { weekly }) << step.name;
        EXPECT_EQ(targets[1].types, step.opsTypes) << step.name;
    }
}

TEST(ChannelCallsArea, WithoutChannelsThereAreNoTargetsAndNothingIsRead)
{
    ChannelCallsRig rig(std::vector<ChannelsKit::Channel> {});
    EXPECT_TRUE(rig.area->channelShareTargets().empty());
    EXPECT_FALSE(rig.area->hasChannels());
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    EXPECT_TRUE(rig.service->asked.empty());
    EXPECT_EQ(rig.sheet(), nullptr);
}

TEST(ChannelCallsArea, TheBandsShareTakesTheTypeFromTheCacheAndReadsAgainOnlyForOneItLacks)
{
    ChannelCallsRig rig;
    rig.recording = true;
    rig.area->callStarted();
    rig.mainQueue->drain();
    ASSERT_EQ(rig.area->cachedMeetingTypes().count("c-design"), 1U);
    rig.service->asked.clear();
    rig.area->adHocShare("c-design", std::string("weekly"));
    rig.mainQueue->drain();
    EXPECT_TRUE(typeReadsIn(rig.service->asked).empty());
    ASSERT_TRUE(rig.area->coordinator()->anchor());
    EXPECT_EQ(rig.area->coordinator()->anchor()->type->name, "Weekly sync");

    // A type the cached list lacks is read once, the list cached again, and the call goes on
    // without a type when the channel still lacks it.
    rig.area->callStopped();
    rig.area->callStarted();
    rig.mainQueue->drain();
    rig.service->asked.clear();
    rig.area->adHocShare("c-design", std::string("retro"));
    rig.mainQueue->drain();
    EXPECT_EQ(typeReadsIn(rig.service->asked), std::vector<std::string> { "c-design" });
    ASSERT_TRUE(rig.area->coordinator()->anchor());
    EXPECT_FALSE(rig.area->coordinator()->anchor()->type);
    EXPECT_EQ(rig.area->coordinator()->anchor()->session.title.rfind("Call \u00B7 ", 0), 0U);
    EXPECT_EQ(rig.area->coordinator()->anchor()->session.visibility, "channel");
}

TEST(ChannelCallsArea, ACallWithItsSessionOffersNoChannelsOnTheBand)
{
    ChannelCallsRig rig;
    rig.recording = true;
    rig.area->callStarted();
    ASSERT_FALSE(rig.targets.empty());
    EXPECT_EQ(rig.targets.back().size(), 1U);
    CorvelleApp::ChannelCallCoordinator::Anchor anchor;
    anchor.session.id = "s-met";
    anchor.session.channelID = "c-design";
    anchor.session.title = "Weekly sync";
    anchor.channelName = "design";
    rig.area->coordinator()->adoptAnchor(anchor, std::string("u-me"));
    EXPECT_TRUE(rig.targets.back().empty());
    ASSERT_TRUE(rig.ribbons.back());
    EXPECT_EQ(rig.ribbons.back()->headline(), "# design \u00B7 Weekly sync");
}

TEST(ChannelCallsArea, AChannelsCallWithoutLiveTranscriptionIsOfferedToItsSessionOnceProcessed)
{
    ChannelCallsRig rig;
    // A first call, anchored and stopped, leaves its snapshot taken.
    rig.recording = true;
    rig.area->callStarted();
    CorvelleApp::ChannelCallCoordinator::Anchor earlier;
    earlier.session.id = "s-earlier";
    earlier.session.channelID = "c-design";
    earlier.channelName = "design";
    rig.area->coordinator()->adoptAnchor(earlier, std::nullopt);
    rig.area->callStopped();
    rig.recording = false;

    // The sheet's call records without a live session.
    rig.live = false;
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    ASSERT_NE(rig.sheet(), nullptr);
    rig.sheet()->pick(RecordForChannelMenu::type, "weekly");
    rig.sheet()->start();
    rig.mainQueue->drain();
    ASSERT_TRUE(rig.area->coordinator()->anchor());
    const auto sessionID = rig.area->coordinator()->anchor()->session.id;
    AppCore::Recording call;
    call.id = "CALL-2";
    call.kind = AppCore::Recording::Kind::call;
    call.transcript = "You: hello";
    call.durationSeconds = 95;
    call.createdAt = Support::Date::fromSecondsSince1970(1'741'089'600.5);
    rig.store->saveRecording(call);
    rig.area->callStopped();
    rig.area->callStoppedWithoutLiveSession("CALL-2");
    EXPECT_TRUE(rig.offers.empty());

    // Another call's processing says nothing; this one's brings the offer.
    rig.area->callProcessed("CALL-OTHER", true, {});
    EXPECT_TRUE(rig.offers.empty());
    rig.area->callProcessed("CALL-2", true, {});
    ASSERT_EQ(rig.offers.size(), 1U);
    EXPECT_EQ(rig.offers[0].label, "Share to #design as Weekly sync?");

    // A failed contribution is offered again; its Share contributes the saved call.
    rig.service->failContribute = true;
    rig.offers[0].share();
    rig.mainQueue->drain();
    ASSERT_EQ(rig.offers.size(), 2U);
    EXPECT_EQ(rig.offers[1].label, "Couldn't share to #design. Try again?");
    rig.service->failContribute = false;
    rig.offers[1].share();
    rig.mainQueue->drain();
    ASSERT_EQ(rig.service->contributions.size(), 1U);
    const auto& side = rig.service->contributions[0];
    EXPECT_EQ(side.sessionID, sessionID);
    EXPECT_EQ(side.meetingTypeID, std::optional<std::string>("weekly"));
    EXPECT_EQ(side.transcript, std::optional<std::string>("You: hello"));
    EXPECT_EQ(side.recordedAt, "2025-03-04T12:00:00Z");
    EXPECT_TRUE(side.segments.empty());
    EXPECT_TRUE(side.timingApprox);
    EXPECT_EQ(rig.offers.size(), 2U);
}

// A live call whose live transcript the processing does not keep (the realtime service refused,
// or it covers too little of the call): its side goes once the tracks are transcribed, with the
// tracks' segments on the recording's wall clock, never with the live transcript's none; a
// processing that fails shares nothing.
TEST(ChannelCallsArea, ALiveCallTranscribedFromItsTracksSharesTheTracksSegmentsOnceProcessed)
{
    using Track = ChannelsKit::RecordingSegment::Track;
    const CallPipeline::SpokenTracks spoken { { { 0.5, 2.25, "We ship on Friday" }, { 3.0, 3.5, "  " } },
        { { 2.5, 4.0, "Agreed" } } };
    for (const bool processingWorks : { true, false }) {
        SCOPED_TRACE(processingWorks ? "processed" : "processing failed");
        ChannelCallsRig rig;
        rig.area->openRecordForChannel();
        rig.mainQueue->drain();
        ASSERT_NE(rig.sheet(), nullptr);
        rig.sheet()->pick(RecordForChannelMenu::type, "weekly");
        rig.sheet()->start();
        rig.mainQueue->drain();
        ASSERT_TRUE(rig.area->coordinator()->anchor());
        const auto sessionID = rig.area->coordinator()->anchor()->session.id;
        rig.area->callStopped();
        rig.recording = false;
        const double startedMs = rig.clockMs - 60'000;
        const CallPipeline::LiveTranscript refused;
        rig.area->liveCallFinished(refused, startedMs, 60, "CALL-5", false);
        rig.mainQueue->drain();
        EXPECT_TRUE(rig.service->contributions.empty()) << "the side went before the tracks were transcribed";
        rig.area->callProcessed("CALL-OTHER", true, {});
        rig.mainQueue->drain();
        EXPECT_TRUE(rig.service->contributions.empty());

        rig.area->callProcessed("CALL-5", processingWorks, processingWorks ? spoken : CallPipeline::SpokenTracks {});
        rig.mainQueue->drain();
        if (!processingWorks) {
            EXPECT_TRUE(rig.service->contributions.empty());
            EXPECT_TRUE(rig.offers.empty());
            continue;
        }
        ASSERT_EQ(rig.service->contributions.size(), 1U);
        const auto& side = rig.service->contributions[0];
        EXPECT_EQ(side.sessionID, sessionID);
        EXPECT_EQ(side.durationSeconds, 60);
        EXPECT_EQ(side.recordedAt,
            Support::Date::fromMicrosecondsSince1970(static_cast<std::int64_t>(startedMs * 1000)).iso8601());
        // The user's words, then the other side's; a blank piece gives nothing.
        EXPECT_EQ(side.segments,
            (std::vector<ChannelsKit::RecordingSegment> {
                { startMs(startedMs, 0.5), startMs(startedMs, 2.25), Track::self_, "We ship on Friday" },
                { startMs(startedMs, 2.5), startMs(startedMs, 4.0), Track::far, "Agreed" } }));
        // A second end of the same processing shares nothing more.
        rig.area->callProcessed("CALL-5", true, spoken);
        rig.mainQueue->drain();
        EXPECT_EQ(rig.service->contributions.size(), 1U);
    }
}

TEST(ChannelCallsArea, AChannelsCallWhoseProcessingFailedIsNotOffered)
{
    ChannelCallsRig rig;
    rig.live = false;
    rig.area->openRecordForChannel();
    rig.mainQueue->drain();
    ASSERT_NE(rig.sheet(), nullptr);
    rig.sheet()->start();
    rig.mainQueue->drain();
    ASSERT_TRUE(rig.area->coordinator()->anchor());
    rig.area->callStopped();
    rig.area->callStoppedWithoutLiveSession("CALL-3");
    rig.area->callProcessed("CALL-3", false, {});
    rig.area->callProcessed("CALL-3", true, {});
    EXPECT_TRUE(rig.offers.empty());
}

} // namespace
