#include "CorvelleUI/Assistant/ZibboDrafts.h"

#include <functional>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "CorvelleUI/Assistant/NoteDraftCard.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

using CorvelleUI::ZibboDrafts;
using CorvelleUI::ZibboViewModel;
using ZibboCore::EmailDraft;
using ZibboCore::EventDraft;

namespace {

// The closures of the drafts, answering as told and recording what reached them.
struct FakeDraftActions {
    bool succeeds = true;
    int saveNoteCalls = 0;
    int sendEmailCalls = 0;
    int scheduleEventCalls = 0;
    std::vector<std::string> savedTitles;
    std::optional<EmailDraft> sentDraft;
    std::optional<std::string> sentSelfEmail;
    std::optional<EventDraft> scheduledDraft;
    std::map<std::string, std::string> recordingTexts;

    ZibboDrafts::Actions actions()
    {
        return {
            .saveNote =
                [this](const std::string& title, const std::string&) {
                    ++saveNoteCalls;
                    savedTitles.push_back(title);
                    return succeeds;
                },
            .sendEmail =
                [this](const EmailDraft& draft, const std::optional<std::string>& selfEmail) {
                    ++sendEmailCalls;
                    sentDraft = draft;
                    sentSelfEmail = selfEmail;
                    return succeeds;
                },
            .scheduleEvent =
                [this](const EventDraft& draft) {
                    ++scheduleEventCalls;
                    scheduledDraft = draft;
                    return succeeds;
                },
            .recordingText = [this](const std::string& id) -> std::optional<std::string> {
                if (id == "broken")
                    throw std::runtime_error("the store is locked");
                auto found = recordingTexts.find(id);
                if (found == recordingTexts.end())
                    return std::nullopt;
                return found->second;
            },
        };
    }
};

// How often a signal of `model` was emitted since it was made.
struct SignalCount {
    int count = 0;
    template <typename Signal> SignalCount(const ZibboDrafts& model, Signal signal)
    {
        QObject::connect(&model, signal, [this] { ++count; });
    }
};

Store::ZibboSource cited(const std::string& id)
{
    return Store::ZibboSource { .id = id, .kind = "call", .title = {}, .date = {} };
}

} // namespace

TEST(ZibboDrafts, CarriesEachKindOfDraftOutOnceAfterASuccessAndTriesAgainAfterAFailure)
{
    struct Operation {
        const char* name;
        std::function<bool(ZibboDrafts&)> run;
        std::function<int(const FakeDraftActions&)> calls;
        std::function<QStringList(const ZibboDrafts&)> set;
        void (ZibboDrafts::*changed)();
    };
    const std::vector<Operation> operations {
        { "note", [](ZibboDrafts& model) { return model.saveNoteDraft("m1#0", "Plan", "Body"); },
            [](const FakeDraftActions& fake) { return fake.saveNoteCalls; },
            [](const ZibboDrafts& model) { return model.savedDraftIDs(); }, &ZibboDrafts::savedDraftIDsChanged },
        { "email",
            [](ZibboDrafts& model) { return model.sendEmailDraft(EmailDraft { .id = "m1#0", .to = { "a@b.co" } }); },
            [](const FakeDraftActions& fake) { return fake.sendEmailCalls; },
            [](const ZibboDrafts& model) { return model.committedActionIDs(); },
            &ZibboDrafts::committedActionIDsChanged },
        { "event", [](ZibboDrafts& model) { return model.scheduleEventDraft(EventDraft { .id = "m1#0" }); },
            [](const FakeDraftActions& fake) { return fake.scheduleEventCalls; },
            [](const ZibboDrafts& model) { return model.committedActionIDs(); },
            &ZibboDrafts::committedActionIDsChanged },
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        FakeDraftActions fake;
        ZibboDrafts model(fake.actions());
        SignalCount changed(model, operation.changed);

        fake.succeeds = false;
        EXPECT_FALSE(operation.run(model));
        EXPECT_TRUE(operation.set(model).isEmpty());
        EXPECT_EQ(changed.count, 0);

        fake.succeeds = true;
        EXPECT_TRUE(operation.run(model));
        EXPECT_EQ(operation.set(model), QStringList { "m1#0" });
        EXPECT_EQ(changed.count, 1);

        // A double click or a card drawn again reaches the closure no more.
        EXPECT_TRUE(operation.run(model));
        EXPECT_EQ(operation.calls(fake), 2);
        EXPECT_EQ(changed.count, 1);
    }
}

TEST(ZibboDrafts, ANoteIsWrittenOffTheMainThreadShownSavedAtOnceAndOfferedAgainIfTheWriteFailed)
{
    for (const bool succeeds : { true, false }) {
        SCOPED_TRACE(succeeds ? "the write goes through" : "the write fails");
        const auto mainThread = std::this_thread::get_id();
        std::optional<std::thread::id> writer;
        std::promise<void> release;
        auto held = release.get_future().share();
        ZibboDrafts::Actions actions;
        actions.saveNote = [&, held](const std::string&, const std::string&) {
            writer = std::this_thread::get_id();
            held.wait();
            return succeeds;
        };
        auto mainQueue = std::make_shared<Support::ManualMainQueue>();
        // The chat's model hands its executor and main queue to its drafts.
        ZibboViewModel::Services services;
        services.mainQueue = mainQueue;
        services.executor = std::make_shared<Support::ThreadPoolExecutor>();
        ZibboViewModel chat(std::move(actions), services);
        ZibboDrafts& model = *chat.drafts();
        CorvelleUI::NoteDraftCard card;
        QObject::connect(&model, &ZibboDrafts::savedDraftIDsChanged,
            [&] { card.setIsSaved(model.savedDraftIDs().contains("m#0")); });

        // The click returns while the store still writes; the card shows the note saved.
        ASSERT_TRUE(model.saveNoteDraft("m#0", "Plan", "Body"));
        EXPECT_EQ(model.savedDraftIDs(), QStringList { "m#0" });
        EXPECT_TRUE(card.isSaved());
        EXPECT_TRUE(model.saveNoteDraft("m#0", "Plan", "Body")) << "a second click while it writes";
        release.set_value();
        // The write's outcome comes back through the main queue.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::size_t ran = 0;
        while (ran == 0 && std::chrono::steady_clock::now() < deadline) {
            ran = mainQueue->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(ran, 0u);
        ASSERT_TRUE(writer);
        EXPECT_NE(*writer, mainThread);
        EXPECT_EQ(model.savedDraftIDs().contains("m#0"), succeeds);
        EXPECT_EQ(card.isSaved(), succeeds);
        EXPECT_EQ(card.errorText(), succeeds ? QString() : QStringLiteral("Couldn't save \u2014 try again."));
    }
}

TEST(ZibboDrafts, EMailAndEventDraftsShareTheCommittedSetSoOneIdIsCarriedOutOnce)
{
    FakeDraftActions fake;
    ZibboDrafts model(fake.actions());
    ASSERT_TRUE(model.scheduleEventDraft(EventDraft { .id = "m2#1" }));
    EXPECT_TRUE(model.sendEmailDraft(EmailDraft { .id = "m2#1" }));
    EXPECT_EQ(fake.sendEmailCalls, 0);
    // The note set is its own.
    EXPECT_TRUE(model.saveNoteDraft("m2#1", "t", "c"));
    EXPECT_EQ(fake.saveNoteCalls, 1);
}

TEST(ZibboDrafts, ADraftThatLaterFailedToGoThroughCanBeCommittedAgain)
{
    // The application tells the chat's model, which hands the failure to its drafts.
    FakeDraftActions fake;
    ZibboViewModel chat(fake.actions());
    CorvelleUI::ZibboChatModel& told = chat;
    ZibboDrafts& model = *chat.drafts();
    ASSERT_TRUE(model.sendEmailDraft(EmailDraft { .id = "m3#0" }));
    ASSERT_TRUE(model.scheduleEventDraft(EventDraft { .id = "m3#1" }));
    QSignalSpy changes(&model, &ZibboDrafts::committedActionIDsChanged);
    told.draftActionFailed("m3#0");
    EXPECT_EQ(model.committedActionIDs(), QStringList { "m3#1" });
    EXPECT_EQ(changes.count(), 1);
    // An id that is not committed changes nothing.
    model.draftActionFailed("m3#0");
    told.draftActionFailed("other");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(model.sendEmailDraft(EmailDraft { .id = "m3#0" }));
    EXPECT_EQ(fake.sendEmailCalls, 2);
}

TEST(ZibboDrafts, HandsTheComposerTheDraftAndTheOwnAddressABlankAddressCountingAsNone)
{
    struct Case {
        std::optional<std::string> set;
        std::optional<std::string> handed;
        QString shown;
    };
    for (const Case& c : std::vector<Case> { { "me@home.org", "me@home.org", "me@home.org" },
             { std::nullopt, std::nullopt, "" }, { "  ", std::nullopt, "" } }) {
        FakeDraftActions fake;
        ZibboDrafts model(fake.actions());
        model.setSelfEmail(c.set);
        EXPECT_EQ(model.selfEmailText(), c.shown);
        const EmailDraft draft { .id = "m#3", .to = { "me", "x@y.io" }, .subject = "Hi", .body = "Body" };
        ASSERT_TRUE(model.sendEmailDraft(draft));
        EXPECT_EQ(fake.sentDraft, draft);
        EXPECT_EQ(fake.sentSelfEmail, c.handed);
    }
}

TEST(ZibboDrafts, TellsWhenRecipientsNeedReviewCheckingAGroundingAgainstTheCitedRecording)
{
    struct Case {
        const char* name;
        std::vector<std::string> to;
        std::optional<std::string> provenance;
        std::vector<std::string> citedIDs;
        bool needsReview;
    };
    const std::vector<Case> cases {
        { "only me", { "me" }, std::nullopt, {}, false },
        { "an empty list", {}, std::nullopt, {}, false },
        { "inferred", { "ana@firm.com" }, "inferred", { "rec1" }, true },
        { "no provenance", { "ana@firm.com" }, std::nullopt, { "rec1" }, true },
        { "grounded in a cited recording that names the address", { "me", "Ana@Firm.com" }, "grounded:rec1", { "rec1" },
            false },
        { "grounded in a recording the reply does not cite", { "ana@firm.com" }, "grounded:rec1", { "rec2" }, true },
        { "grounded but the address is not in the recording", { "bob@firm.com" }, "grounded:rec1", { "rec1" }, true },
        { "grounded in a recording that is gone", { "ana@firm.com" }, "grounded:gone", { "gone" }, true },
        { "grounded in a recording that cannot be read", { "ana@firm.com" }, "grounded:broken", { "broken" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDraftActions fake;
        fake.recordingTexts["rec1"] = "Call with Ana (ana@firm.com) about the launch.";
        ZibboDrafts model(fake.actions());
        std::vector<Store::ZibboSource> sources;
        for (const std::string& id : c.citedIDs)
            sources.push_back(cited(id));
        EmailDraft email { .id = "m#0", .to = c.to };
        EventDraft event { .id = "m#1", .attendees = c.to };
        if (c.provenance) {
            email.provenance["to"] = *c.provenance;
            event.provenance["attendees"] = *c.provenance;
        }
        EXPECT_EQ(model.recipientsNeedReview(email, sources), c.needsReview);
        EXPECT_EQ(model.attendeesNeedReview(event, sources), c.needsReview);
        // QML hands the draft in a QVariant and the sources as a list of recording ids.
        QVariantList ids;
        for (const std::string& id : c.citedIDs)
            ids.append(QString::fromStdString(id));
        EXPECT_EQ(model.recipientsNeedReview(QVariant::fromValue(email), QVariant(ids)), c.needsReview);
    }
}

TEST(ZibboDrafts, DismissesACardOnceAndKeepsEachWrittenSetFreeOfRepeats)
{
    FakeDraftActions fake;
    ZibboDrafts model(fake.actions());
    SignalCount dismissed(model, &ZibboDrafts::dismissedActionIDsChanged);
    model.dismissAction("m#0");
    model.dismissAction("m#0");
    EXPECT_EQ(model.dismissedActionIDs(), QStringList { "m#0" });
    EXPECT_EQ(dismissed.count, 1);

    SignalCount saved(model, &ZibboDrafts::savedDraftIDsChanged);
    model.setSavedDraftIDs({ "a", "b", "a" });
    EXPECT_EQ(model.savedDraftIDs(), (QStringList { "a", "b" }));
    model.setSavedDraftIDs({ "a", "b" });
    EXPECT_EQ(saved.count, 1);
    EXPECT_TRUE(model.saveNoteDraft("b", "t", "c"));
    EXPECT_EQ(fake.saveNoteCalls, 0);
}

TEST(ZibboDrafts, TakesDraftsFromQmlInTheirVariantsAndRefusesAnythingElse)
{
    FakeDraftActions fake;
    ZibboDrafts model(fake.actions());
    EXPECT_FALSE(model.sendEmailDraft(QVariant(QStringLiteral("m#0"))));
    EXPECT_FALSE(model.scheduleEventDraft(QVariant::fromValue(EmailDraft { .id = "m#0" })));
    EXPECT_EQ(fake.sendEmailCalls + fake.scheduleEventCalls, 0);
    EXPECT_TRUE(model.committedActionIDs().isEmpty());

    EXPECT_TRUE(model.scheduleEventDraft(QVariant::fromValue(EventDraft { .id = "m#1", .title = "Sync" })));
    ASSERT_TRUE(fake.scheduledDraft);
    EXPECT_EQ(fake.scheduledDraft->title, "Sync");
    EXPECT_EQ(model.committedActionIDs(), QStringList { "m#1" });
}

TEST(ZibboDrafts, CountsAMissingClosureAsAFailure)
{
    ZibboDrafts model({});
    EXPECT_FALSE(model.saveNoteDraft("n", "t", "c"));
    EXPECT_FALSE(model.sendEmailDraft(EmailDraft { .id = "e" }));
    EXPECT_FALSE(model.scheduleEventDraft(EventDraft { .id = "v" }));
    EmailDraft grounded { .id = "g", .to = { "ana@firm.com" } };
    grounded.provenance["to"] = "grounded:rec1";
    EXPECT_TRUE(model.recipientsNeedReview(grounded, { cited("rec1") }));
    EXPECT_TRUE(model.savedDraftIDs().isEmpty());
    EXPECT_TRUE(model.committedActionIDs().isEmpty());
}
