#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Assistant/DraftTypes.h"
#include "CorvelleUI/Assistant/ZibboDrafts.h"
#include "CorvelleUI/Calls/CallPageModel.h"
#include "Store/MemoryStore.h"

namespace CorvelleUI {
namespace {

using AppCore::Recording;

Recording pageCall(std::string id)
{
    Recording recording;
    recording.id = std::move(id);
    recording.kind = Recording::Kind::call;
    recording.createdAt = Support::Date::fromSecondsSince1970(1'767'000'000);
    recording.updatedAt = recording.createdAt;
    recording.title = "Weekly sync";
    recording.durationSeconds = 1800;
    recording.summary = "TL;DR \u2014 Ship Friday.\n\nAction items:\n- Ann: book the room\n- Bo: send notes";
    recording.transcript = "[00:01] Ann: hello\n[02:05] Bo: the plan\n[05:00] Ann: bye";
    recording.rawTranscript = "ann hello bo the plan";
    recording.highlights = std::vector<std::int64_t> { 125'000, 1'000, 125'000 };
    recording.notes = "plan\n\n---expanded---\nplan\n\u2192 Bo: the plan";
    return recording;
}

class CallPageModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        calls = std::make_shared<CallsViewModel>(CallsViewModel::Services {
            .store = store,
            .now = [] { return Support::Date::fromSecondsSince1970(1'767'100'000); },
            .calendar = Support::Calendar::named("UTC"),
            .executor = std::make_shared<Support::InlineExecutor>(),
            .mainQueue = mainQueue,
        });
    }
    void save(const Recording& recording)
    {
        store->saveRecording(recording);
        calls->reload();
        mainQueue->drain();
    }
    static std::vector<std::string> tabs(const CallPageModel& page)
    {
        std::vector<std::string> labels;
        for (int row = 0; row < page.topics()->count(); ++row)
            labels.push_back(page.topics()->valueAt(row, QStringLiteral("label")).toString().toStdString());
        return labels;
    }

    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<CallsViewModel> calls;
};

TEST_F(CallPageModelTest, ACallsTabsMomentsTranscriptAndNotesAreDerivedOncePerChange)
{
    save(pageCall("A"));
    CallPageModel page;
    QAbstractItemModelTester tester(page.topics(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    page.setCalls(calls.get());
    page.setCallID(QStringLiteral("A"));
    ASSERT_TRUE(page.present());
    EXPECT_EQ(page.derivations(), 1);
    EXPECT_EQ(tabs(page), (std::vector<std::string> { "TL;DR", "Actions", "Moments", "Transcript", "Notes" }));
    const auto* topics = page.topics();
    EXPECT_EQ(topics->valueAt(1, QStringLiteral("title")).toString(), QStringLiteral("Action items"));
    EXPECT_EQ(topics->valueAt(1, QStringLiteral("items")).toStringList(),
        (QStringList { QStringLiteral("Ann: book the room"), QStringLiteral("Bo: send notes") }));
    EXPECT_TRUE(topics->valueAt(1, QStringLiteral("checkbox")).toBool());
    EXPECT_TRUE(topics->valueAt(0, QStringLiteral("hero")).toBool());
    EXPECT_EQ(topics->valueAt(0, QStringLiteral("body")).toString(), QStringLiteral("Ship Friday.\n"));

    ASSERT_EQ(page.moments().size(), 2) << "two marks of one millisecond are one moment";
    const auto moment = page.moments().at(1).toMap();
    EXPECT_EQ(moment.value(QStringLiteral("stamp")).toString(), QStringLiteral("02:05"));
    EXPECT_EQ(moment.value(QStringLiteral("excerpt")).toString(),
        QStringLiteral("[02:05] Bo: the plan"));
    EXPECT_EQ(page.transcriptLines().size(), 3);
    EXPECT_TRUE(page.hasDistinctRaw());
    ASSERT_EQ(page.noteLines().size(), 2);
    EXPECT_TRUE(page.noteLines().at(1).toMap().value(QStringLiteral("isExpansion")).toBool());
    EXPECT_EQ(page.title(), QStringLiteral("Weekly sync"));
    EXPECT_EQ(page.durationLabel(), QStringLiteral("30 min"));
    EXPECT_EQ(page.lensName(), QStringLiteral("Standard"));

    // The list read again with nothing changed: no new derivation.
    QSignalSpy changes(&page, &CallPageModel::callChanged);
    calls->reload();
    mainQueue->drain();
    EXPECT_EQ(page.derivations(), 1);
    EXPECT_EQ(changes.count(), 0);

    // Another call saved beside it changes the rows but not this call.
    Recording other = pageCall("B");
    other.createdAt = Support::Date::fromSecondsSince1970(1'766'000'000);
    save(other);
    EXPECT_EQ(page.derivations(), 1);

    // A new summary: derived again, tabs as the new recap has them.
    Recording changed = pageCall("A");
    changed.summary = "No headings at all.";
    changed.highlights.reset();
    changed.liveNotes = "## key_points\n- Launch on Friday @02:05";
    save(changed);
    EXPECT_EQ(page.derivations(), 2);
    EXPECT_EQ(tabs(page), (std::vector<std::string> { "Summary", "Live notes", "Transcript", "Notes" }));
    ASSERT_EQ(page.liveNoteLines().size(), 2);
    EXPECT_EQ(page.liveNoteLines()[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Key points"));
    EXPECT_EQ(page.liveNoteLines()[1].toMap().value(QStringLiteral("stamp")).toString(), QStringLiteral("[02:05]"));

    // Live notes that read as no note at all: no tab.
    changed.liveNotes = "## Agenda\n- not a section of the notes";
    save(changed);
    EXPECT_EQ(tabs(page), (std::vector<std::string> { "Summary", "Transcript", "Notes" }));

    // Deleted: the page's call is gone from the list.
    store->deleteRecording("A");
    calls->reload();
    mainQueue->drain();
    EXPECT_FALSE(page.present());
}

TEST_F(CallPageModelTest, ACallWithoutSummaryOrMarksStartsOnItsTranscript)
{
    Recording bare = pageCall("A");
    bare.summary.reset();
    bare.highlights.reset();
    bare.notes.reset();
    bare.rawTranscript = bare.transcript;
    save(bare);
    CallPageModel page;
    page.setCalls(calls.get());
    page.setCallID(QStringLiteral("A"));
    EXPECT_EQ(tabs(page), (std::vector<std::string> { "Transcript", "Notes" }));
    EXPECT_FALSE(page.hasDistinctRaw());
    EXPECT_TRUE(page.noteLines().isEmpty());
    EXPECT_EQ(page.copiedText(), QString::fromStdString("\n\n" + bare.transcript));
}

TEST_F(CallPageModelTest, CopyLensChoiceRetryAndDeleteGoThroughTheCallsModel)
{
    Recording call = pageCall("A");
    call.lensID = "lens_sales";
    save(call);
    std::vector<std::string> copied;
    std::vector<std::pair<std::string, std::optional<std::string>>> reanalysed;
    std::vector<std::string> retried;
    calls->actions.copyText = [&](const std::string& text) { copied.push_back(text); };
    calls->actions.onReanalyze
        = [&](const std::string& id, const std::optional<std::string>& lens) { reanalysed.emplace_back(id, lens); };
    calls->actions.onRetry = [&](const std::string& id) { retried.push_back(id); };
    calls->actions.lenses = [] {
        return std::vector<AppCore::CallLens> { { .id = "lens_sales", .name = "Sales call" },
            { .id = "lens_sync", .name = "Team sync" } };
    };
    CallPageModel page;
    page.setCalls(calls.get());
    page.setCallID(QStringLiteral("A"));
    EXPECT_EQ(page.lensName(), QStringLiteral("Sales call"));

    page.copyRecap();
    ASSERT_EQ(copied.size(), 1U);
    EXPECT_EQ(copied[0], *call.summary + "\n\n" + call.transcript);

    const auto menu = page.lensMenu();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Standard"));
    EXPECT_FALSE(menu[0].toMap().value(QStringLiteral("checked")).toBool());
    EXPECT_TRUE(menu[1].toMap().value(QStringLiteral("checked")).toBool());

    page.chooseLens(QStringLiteral("lens_sales"));
    EXPECT_TRUE(reanalysed.empty()) << "the call's own lens does nothing";
    page.chooseLens(QStringLiteral("lens_sync"));
    page.chooseLens(QString());
    ASSERT_EQ(reanalysed.size(), 2U);
    EXPECT_EQ(reanalysed[0], std::make_pair(std::string("A"), std::optional<std::string>("lens_sync")));
    EXPECT_EQ(reanalysed[1], std::make_pair(std::string("A"), std::optional<std::string>()))
        << "Standard passes no lens id";

    page.retry();
    EXPECT_EQ(retried, (std::vector<std::string> { "A" }));

    // A lens no longer listed.
    calls->actions.lenses = [] { return std::vector<AppCore::CallLens> {}; };
    call.title = "Renamed";
    save(call);
    EXPECT_EQ(page.lensName(), QStringLiteral("Deleted lens"));
    EXPECT_FALSE(page.lensMenu()[0].toMap().value(QStringLiteral("checked")).toBool());

    page.deleteCall();
    mainQueue->drain();
    EXPECT_FALSE(store->recording("A"));
    EXPECT_FALSE(page.present());
}

TEST_F(CallPageModelTest, TheFollowUpButtonMakesANewDraftEachTimeItsCardIsNotShowing)
{
    Recording call = pageCall("A");
    save(call);
    std::vector<std::pair<ZibboCore::EmailDraft, std::optional<std::string>>> handedOn;
    calls->actions.sendEmail = [&](const ZibboCore::EmailDraft& draft, const std::optional<std::string>& self) {
        handedOn.emplace_back(draft, self);
        return true;
    };
    calls->actions.selfEmail = "me@example.com";
    CallPageModel page;
    page.setCalls(calls.get());
    page.setCallID(QStringLiteral("A"));
    EXPECT_FALSE(page.followUp()->shows());

    page.followUp()->toggle();
    ASSERT_TRUE(page.followUp()->shows());
    auto draft = page.followUp()->draft().value<ZibboCore::EmailDraft>();
    EXPECT_EQ(draft.id, "followup:A#1");
    EXPECT_TRUE(draft.to.empty());
    EXPECT_EQ(draft.subject, "Follow-up: Weekly sync");
    EXPECT_EQ(draft.body, *call.summary);
    EXPECT_EQ(draft.provenance,
        (ZibboCore::DraftProvenance { { "subject", "grounded:A" }, { "body", "grounded:A" }, { "to", "inferred" } }));

    // The button again hides the card; once more, a new draft.
    page.followUp()->toggle();
    EXPECT_FALSE(page.followUp()->shows());
    page.followUp()->toggle();
    EXPECT_EQ(page.followUp()->draftID(), QStringLiteral("followup:A#2"));

    // The card's own close hides it with the draft kept; the button then makes the next one.
    auto* host = qobject_cast<ZibboDrafts*>(page.followUp()->host());
    ASSERT_NE(host, nullptr);
    host->dismissAction(page.followUp()->draftID());
    EXPECT_FALSE(page.followUp()->shows());
    EXPECT_EQ(page.followUp()->draftID(), QStringLiteral("followup:A#2"));
    page.followUp()->toggle();
    EXPECT_EQ(page.followUp()->draftID(), QStringLiteral("followup:A#3"));
    EXPECT_TRUE(page.followUp()->shows());

    // Sending goes through the calls model's closure with the user's own address.
    EXPECT_TRUE(host->sendEmailDraft(page.followUp()->draft()));
    ASSERT_EQ(handedOn.size(), 1U);
    EXPECT_EQ(handedOn[0].first.id, "followup:A#3");
    EXPECT_EQ(handedOn[0].second, "me@example.com");

    // Without a recap the body is the trimmed transcript; an untitled call is named by its date.
    Recording bare = pageCall("B");
    bare.summary.reset();
    bare.title = "";
    bare.transcript = "\n  [00:01] Ann: hi  \n";
    const auto item = CallItems::make(bare, Support::Date::fromSecondsSince1970(1'767'100'000),
        Support::Calendar::named("UTC"), std::nullopt);
    const auto fallback = CallFollowUp::makeDraft(item, 4);
    EXPECT_EQ(fallback.id, "followup:B#4");
    EXPECT_EQ(fallback.body, "[00:01] Ann: hi");
    EXPECT_EQ(fallback.subject, "Follow-up: " + item.dateLabel);
}

} // namespace
} // namespace CorvelleUI
