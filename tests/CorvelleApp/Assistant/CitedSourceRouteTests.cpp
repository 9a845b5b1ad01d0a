// A recording cited by an assistant reply, opened from the reply's chip: the chat model over a
// memory store hands the stored source to the route, which opens the hub on the recording's
// section and asks the real library or calls model there to reveal it; the recording may have
// been deleted since the reply was written.
#include "CorvelleApp/Assistant/CitedSourceRoute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Hub/AppInfoResolving.h"
#include "CorvelleUI/Library/LibraryViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using AppCore::Recording;
using CorvelleUI::HubSection;
using Kind = AppCore::Recording::Kind;

const Support::Date citedNow = Support::Date::fromSecondsSince1970(1'800'000'000);

Recording citedRecording(const std::string& id, Kind kind, double hoursAgo)
{
    Recording recording;
    recording.id = id;
    recording.kind = kind;
    recording.transcript = "kickoff decision: ship the aha loop first";
    recording.createdAt = Support::Date::fromSecondsSince1970(citedNow.secondsSince1970() - hoursAgo * 3600);
    recording.updatedAt = recording.createdAt;
    if (kind == Kind::call)
        recording.durationSeconds = 600;
    return recording;
}

struct CitedSourceRig {
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>();
    std::vector<HubSection> shown;
    std::shared_ptr<CorvelleUI::LibraryViewModel> library
        = std::make_shared<CorvelleUI::LibraryViewModel>(CorvelleUI::LibraryViewModel::Services {
            .store = store,
            .now = [] { return citedNow; },
            .calendar = Support::Calendar::named("UTC"),
            .appInfo = std::make_shared<CorvelleUI::MockAppInfoResolver>(std::map<std::string, std::string> {}),
            .executor = executor,
            .mainQueue = mainQueue,
        });
    std::shared_ptr<CorvelleUI::CallsViewModel> calls
        = std::make_shared<CorvelleUI::CallsViewModel>(CorvelleUI::CallsViewModel::Services {
            .store = store,
            .now = [] { return citedNow; },
            .calendar = Support::Calendar::named("UTC"),
            .executor = executor,
            .mainQueue = mainQueue,
        });
    bool modelsMade = true;
    std::unique_ptr<CorvelleUI::ZibboViewModel> chat;

    CitedSourceRig()
    {
        CorvelleUI::ZibboViewModel::Services services;
        services.loadMessagePage
            = [store = store](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                  std::int64_t limit) { return store->messagePage(id, before, limit); };
        services.loadConversation = [store = store](const std::string& id) { return store->conversation(id); };
        services.onOpenSource = [this](const Store::ZibboSource& source) {
            CorvelleApp::openCitedSource(source,
                {
                    .showHub = [this](HubSection section) { shown.push_back(section); },
                    .library = [this] { return modelsMade ? library : nullptr; },
                    .calls = [this] { return modelsMade ? calls : nullptr; },
                });
        };
        services.now = [] { return citedNow; };
        services.calendar = [] { return Support::Calendar::named("UTC"); };
        services.executor = executor;
        services.mainQueue = mainQueue;
        chat = std::make_unique<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {}, services);
    }

    void settle()
    {
        while (mainQueue->drain() > 0) { }
    }
    // A conversation whose one reply cites `source`, opened in the chat.
    void citeInChat(const Store::ZibboSource& source)
    {
        store->createConversation("C-1", citedNow);
        store->appendMessage({ "Q-1", "C-1", Store::ZibboMessage::Role::user, "what did we decide?", citedNow, {} });
        store->appendMessage(
            { "A-1", "C-1", Store::ZibboMessage::Role::assistant, "Ship the aha loop first.", citedNow, { source } });
        chat->selectConversation(std::string("C-1"));
        settle();
    }
};

TEST(CitedSourceRoute, AChipOpensItsRecordingsSectionAndADeletedRecordingOpensItWithNothingSelected)
{
    struct Case {
        const char* name;
        std::string kind;
        bool deleted;
        HubSection section;
        bool librarySelects;
        bool callPending;
    };
    const std::vector<Case> cases {
        { "a dictation", "dictation", false, HubSection::library, true, false },
        { "a deleted dictation", "dictation", true, HubSection::library, false, false },
        { "a call", "call", false, HubSection::calls, false, true },
        { "a deleted call", "call", true, HubSection::calls, false, false },
        { "a note", "note", false, HubSection::notepad, false, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CitedSourceRig rig;
        const Kind kind = test.kind == "call" ? Kind::call : test.kind == "note" ? Kind::note : Kind::dictation;
        for (int filler = 0; filler < 45; ++filler)
            rig.store->saveRecording(citedRecording(
                "other-" + std::to_string(filler), filler % 2 ? Kind::call : Kind::dictation, filler + 1));
        rig.store->saveRecording(citedRecording("cited", kind, 30));
        rig.settle();
        rig.citeInChat({ "cited", test.kind, std::string("Kickoff decision"), citedNow });
        if (test.deleted)
            rig.store->deleteRecording("cited");
        rig.settle();

        rig.chat->transcript()->openSource(QStringLiteral("A-1"), 0);
        rig.settle();
        EXPECT_EQ(rig.shown, std::vector<HubSection> { test.section });
        EXPECT_EQ(rig.library->sheet()->hasSelection(), test.librarySelects);
        if (test.librarySelects)
            EXPECT_EQ(rig.library->sheet()->selectedMap().value(QStringLiteral("id")).toString(), QStringLiteral("cited"));
        EXPECT_EQ(rig.calls->pendingRevealID(), test.callPending ? std::optional<std::string>("cited") : std::nullopt);
        if (test.deleted) {
            EXPECT_EQ(rig.library->page(), 1);
            EXPECT_EQ(rig.calls->page(), 1);
        }
    }
}

TEST(CitedSourceRoute, BeforeTheSectionsModelsExistTheHubStillOpens)
{
    for (const std::string kind : { "dictation", "call", "note" }) {
        SCOPED_TRACE(kind);
        CitedSourceRig rig;
        rig.modelsMade = false;
        rig.citeInChat({ "gone", kind, std::nullopt, citedNow });
        rig.chat->transcript()->openSource(QStringLiteral("A-1"), 0);
        rig.settle();
        ASSERT_EQ(rig.shown.size(), 1U);
        EXPECT_FALSE(rig.library->sheet()->hasSelection());
    }
}

} // namespace
