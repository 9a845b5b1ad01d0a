#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"
#include "Support/Json.h"

// The meeting-type editor: its drafts, saves and deletions; and the editors' lists.
namespace {

using namespace SettingsModelTesting;
using CorvelleUI::MeetingTypeDraft;

const std::string editorsSomethingWrong = "Something went wrong \u2014 please try again.";

std::string editorsPatchJson(const MeetingTypePatch& patch)
{
    Support::Json::json out = patch;
    return out.dump();
}

std::vector<std::string> editorsTypeIDs(const CorvelleUI::ChannelSettingsViewModel& model)
{
    std::vector<std::string> ids;
    for (const auto& type : model.meetingTypesEditor()->meetingTypes()) {
        ids.push_back(type.id);
    }
    return ids;
}

TEST(ChannelSettingsMeetingTypes, ASaveWithoutServiceDraftOrNameDoesNothingAtAll)
{
    struct Case {
        const char* name;
        bool withService;
        bool open;
        QString typed;
    };
    const std::vector<Case> cases {
        { "no service", false, true, "Standup" },
        { "no draft", true, false, "Standup" },
        { "a name of spaces and newlines", true, true, " \n\t \u2003" },
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        f.build(ChannelsIdentity { "token-a", "u-ana", "ana@example.com" }, {}, c.withService);
        if (c.open) {
            f.model->meetingTypesEditor()->beginNewType();
            f.model->meetingTypesEditor()->typeEditor()->setName(c.typed);
        }
        QSignalSpy saving(f.model->meetingTypesEditor(), &CorvelleUI::ChannelSettingsMeetingTypes::isSavingTypeChanged);
        f.model->meetingTypesEditor()->saveType();
        f.settle();
        EXPECT_TRUE(f.service->takeCalls().empty()) << c.name;
        EXPECT_EQ(saving.count(), 0) << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->typeError()) << c.name;
        EXPECT_EQ(f.model->meetingTypesEditor()->typeDraft().has_value(), c.open) << c.name;
    }
}

TEST(ChannelSettingsMeetingTypes, ACreationCarriesNoFollowUpFieldsAndTheFollowUpOnlyThose)
{
    struct Case {
        const char* name;
        std::string playbook;
        std::string visibility;
        std::vector<std::string> viewers;
        std::optional<std::string> lensRef;
        std::optional<std::string> followUp; // the follow-up's JSON, none when none is sent
    };
    const std::vector<Case> cases {
        { "blank playbook, inherit, no lens", "   ", "inherit", {}, std::nullopt, std::nullopt },
        { "participants", "", "participants", {}, std::nullopt,
            R"({"analysis_visibility":"participants","analysis_viewers":[]})" },
        { "stale viewers under inherit", "", "inherit", { "u-bo" }, std::nullopt, std::nullopt },
        { "custom viewers", "", "custom", { "u-bo" }, std::nullopt,
            R"({"analysis_visibility":"custom","analysis_viewers":["u-bo"]})" },
        { "a lens and a playbook as typed", " Ask first \n", "inherit", {}, "builtin.lens_sales",
            R"({"playbook":" Ask first \n","analysis_visibility":"inherit","analysis_viewers":[],"lens_ref":"builtin.lens_sales"})" },
    };
    for (const auto& c : cases) {
        EditorsFixture f;
        f.model->meetingTypesEditor()->beginNewType();
        f.types().setName("  Standup \n");
        f.types().setEmoji(" ");
        f.types().setLensInstructions("  Listen  ");
        f.types().setPlaybook(QString::fromStdString(c.playbook));
        f.types().setAnalysisVisibility(QString::fromStdString(c.visibility));
        QStringList viewers;
        for (const auto& id : c.viewers) {
            viewers.append(QString::fromStdString(id));
        }
        f.types().setAnalysisViewers(viewers);
        f.model->meetingTypesEditor()->setMeetingTypeLensRef(c.lensRef);
        f.model->meetingTypesEditor()->saveType();
        f.settle();
        ASSERT_EQ(f.service->typeCreates.size(), 1u) << c.name;
        const auto& created = f.service->typeCreates.front();
        EXPECT_EQ(created.name, "Standup") << c.name;
        EXPECT_EQ(created.emoji, std::nullopt) << c.name;
        EXPECT_EQ(created.lensInstructions, std::optional<std::string>("Listen")) << c.name;
        EXPECT_EQ(created.position, 0) << c.name;
        if (c.followUp) {
            ASSERT_EQ(f.service->typePatches.size(), 1u) << c.name;
            EXPECT_EQ(f.service->typePatches.front().first, created.id) << c.name;
            EXPECT_EQ(editorsPatchJson(f.service->typePatches.front().second), *c.followUp) << c.name;
        } else {
            EXPECT_TRUE(f.service->typePatches.empty()) << c.name;
        }
        EXPECT_EQ(editorsTypeIDs(*f.model), std::vector<std::string> { created.id }) << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->typeDraft()) << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->isSavingType()) << c.name;
    }
}

TEST(ChannelSettingsMeetingTypes, ACreationIsPlacedAfterTheListedTypesWhateverTheirPositions)
{
    EditorsFixture f({ MeetingType { .id = "a", .position = 9 }, MeetingType { .id = "b", .position = 40 },
        MeetingType { .id = "c", .position = 2 } });
    f.model->meetingTypesEditor()->beginNewType();
    f.types().setName("Retro");
    f.model->meetingTypesEditor()->saveType();
    f.settle();
    EXPECT_EQ(f.service->takeCalls(), std::vector<std::string> { "createMeetingType:Retro@3" });
}

TEST(ChannelSettingsMeetingTypes, AFailedFollowUpIsCompletedWithoutASecondCreation)
{
    EditorsFixture f;
    f.service->failures["updateMeetingType"] = std::make_exception_ptr(ChannelsError::server("boom"));
    f.model->meetingTypesEditor()->beginNewType();
    f.types().setName("Standup");
    f.types().setAnalysisVisibility("participants");
    f.model->meetingTypesEditor()->saveType();
    f.settle();
    EXPECT_EQ(f.model->meetingTypesEditor()->typeError(), std::optional(editorsSomethingWrong));
    EXPECT_TRUE(f.model->meetingTypesEditor()->typeDraft());
    EXPECT_TRUE(f.model->meetingTypesEditor()->meetingTypes().empty()) << "held until its follow-up succeeds";
    ASSERT_TRUE(f.model->meetingTypesEditor()->heldCreatedType());
    const auto createdID = f.model->meetingTypesEditor()->heldCreatedType()->id;

    f.service->failures.clear();
    f.service->takeCalls();
    f.model->meetingTypesEditor()->saveType();
    f.settle();
    EXPECT_EQ(f.service->takeCalls(), std::vector<std::string> { "updateMeetingType:" + createdID });
    EXPECT_EQ(editorsTypeIDs(*f.model), std::vector<std::string> { createdID });
    EXPECT_EQ(f.model->meetingTypesEditor()->meetingTypes().front().analysisVisibility, "participants")
        << "the follow-up's row is listed";
    EXPECT_FALSE(f.model->meetingTypesEditor()->heldCreatedType());
    EXPECT_FALSE(f.model->meetingTypesEditor()->typeDraft());
}

TEST(ChannelSettingsMeetingTypes, ACreatedTypeWhoseFollowUpFailedIsListedWhenItsEditorGoes)
{
    // Without this the type stays hidden until a load, and the user creates it a second time.
    struct Case {
        const char* name;
        std::function<void(CorvelleUI::ChannelSettingsViewModel&)> leave;
        bool editorOpen;
    };
    const std::vector<Case> cases {
        { "cancelled", [](auto& model) { model.meetingTypesEditor()->cancelTypeEdit(); }, false },
        { "replaced by a new one", [](auto& model) { model.meetingTypesEditor()->beginNewType(); }, true },
        { "replaced by an edit",
            [](auto& model) { model.meetingTypesEditor()->beginEditType(QStringLiteral("t-old")); }, true },
    };
    for (const auto& c : cases) {
        EditorsFixture f({ MeetingType { .id = "t-old", .name = "Old" } });
        f.service->failures["updateMeetingType"] = std::make_exception_ptr(ChannelsError::server("boom"));
        f.model->meetingTypesEditor()->beginNewType();
        f.types().setName("Standup");
        f.types().setPlaybook("Agenda");
        f.model->meetingTypesEditor()->saveType();
        f.settle();
        ASSERT_TRUE(f.model->meetingTypesEditor()->heldCreatedType()) << c.name;
        const auto createdID = f.model->meetingTypesEditor()->heldCreatedType()->id;
        c.leave(*f.model);
        EXPECT_EQ(editorsTypeIDs(*f.model), (std::vector<std::string> { "t-old", createdID })) << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->heldCreatedType()) << c.name;
        EXPECT_EQ(f.model->meetingTypesEditor()->typeDraft().has_value(), c.editorOpen) << c.name;
        // A save from the next editor creates anew; it never completes the listed one.
        if (c.editorOpen) {
            f.service->failures.clear();
            f.types().setName("Another");
            f.service->takeCalls();
            f.model->meetingTypesEditor()->saveType();
            f.settle();
            const auto calls = f.service->takeCalls();
            ASSERT_FALSE(calls.empty()) << c.name;
            EXPECT_NE(calls.front(), "updateMeetingType:" + createdID) << c.name;
        }
    }
}

TEST(ChannelSettingsMeetingTypes, AnEditSendsEveryFieldTrimmedButThePlaybookAndReplacesItsRowInPlace)
{
    EditorsFixture f({ MeetingType { .id = "a", .name = "A" }, MeetingType { .id = "b", .name = "B" },
        MeetingType { .id = "c", .name = "C" } });
    f.model->meetingTypesEditor()->beginEditType(QStringLiteral("b"));
    f.types().setName("  Weekly sync ");
    f.types().setEmoji(" \U0001F504 ");
    f.types().setCadenceHint("weekly");
    f.types().setPlaybook("");
    f.model->meetingTypesEditor()->saveType();
    f.settle();
    ASSERT_EQ(f.service->typePatches.size(), 1u);
    EXPECT_EQ(f.service->typePatches.front().first, "b");
    EXPECT_EQ(editorsPatchJson(f.service->typePatches.front().second),
        "{\"name\":\"Weekly sync\",\"emoji\":\"\U0001F504\",\"color\":\"royal\",\"default_visibility\":\"channel\","
        "\"cadence_hint\":\"weekly\",\"auto_share\":false,\"playbook\":\"\",\"analysis_visibility\":\"inherit\","
        "\"analysis_viewers\":[]}");
    EXPECT_EQ(editorsTypeIDs(*f.model), (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(f.model->meetingTypesEditor()->meetingTypes()[1].name, "Weekly sync");
    EXPECT_FALSE(f.model->meetingTypesEditor()->typeDraft());
}

TEST(ChannelSettingsMeetingTypes, EmptyingAStoredEmojiInstructionsOrLensClearsThem)
{
    struct Case {
        const char* name;
        MeetingType stored;
        std::string expected;
    };
    const auto withValues = MeetingType {
        .id = "t1", .name = "Sync", .emoji = "\U0001F504", .lensInstructions = "Listen", .lensRef = "builtin.lens_sales"
    };
    const std::vector<Case> cases {
        { "stored values are cleared", withValues, R"({"emoji":null,"lens_instructions":null,"lens_ref":null})" },
        { "absent values stay unsent", MeetingType { .id = "t1", .name = "Sync" }, "{}" },
    };
    for (const auto& c : cases) {
        EditorsFixture f({ c.stored });
        f.model->meetingTypesEditor()->beginEditType(QStringLiteral("t1"));
        f.types().setEmoji("  ");
        f.types().setLensInstructions("\n");
        f.types().setLensRef(QString());
        f.model->meetingTypesEditor()->saveType();
        f.settle();
        ASSERT_EQ(f.service->typePatches.size(), 1u) << c.name;
        auto sent = Support::Json::json(f.service->typePatches.front().second);
        Support::Json::json cleared = Support::Json::json::object();
        for (const char* key : { "emoji", "lens_instructions", "lens_ref" }) {
            if (sent.contains(key)) {
                cleared[key] = sent[key];
            }
        }
        EXPECT_EQ(cleared.dump(), c.expected) << c.name;
    }
}

TEST(ChannelSettingsMeetingTypes, ALateSaveUpdatesTheListAndLeavesTheEditorOpenedSince)
{
    struct Case {
        const char* name;
        bool cancelFirst;
        bool closes;
    };
    const std::vector<Case> cases {
        { "the same editor", false, true },
        { "cancelled, then a new one typed", true, false },
    };
    for (const auto& c : cases) {
        EditorsFixture f({ MeetingType { .id = "t1", .name = "Sync" } });
        f.model->meetingTypesEditor()->beginEditType(QStringLiteral("t1"));
        f.types().setName("Renamed");
        f.model->meetingTypesEditor()->saveType(); // held on the executor
        if (c.cancelFirst) {
            f.model->meetingTypesEditor()->cancelTypeEdit();
            f.model->meetingTypesEditor()->beginNewType();
            f.types().setName("Typed meanwhile");
        }
        f.settle();
        EXPECT_EQ(f.model->meetingTypesEditor()->meetingTypes().front().name, "Renamed") << c.name;
        EXPECT_EQ(f.model->meetingTypesEditor()->typeDraft().has_value(), !c.closes) << c.name;
        if (!c.closes) {
            EXPECT_EQ(f.types().name(), "Typed meanwhile") << c.name;
        }
        EXPECT_FALSE(f.model->meetingTypesEditor()->isSavingType()) << c.name;
    }
}

TEST(ChannelSettingsMeetingTypes, ASaveAnnouncesItsWritesInOrder)
{
    EditorsFixture f({ MeetingType { .id = "t1", .name = "Sync" } });
    f.model->meetingTypesEditor()->beginEditType(QStringLiteral("t1"));
    f.types().setName("Renamed");
    std::vector<std::string> order;
    using Types = CorvelleUI::ChannelSettingsMeetingTypes;
    QObject::connect(f.model->meetingTypesEditor(), &Types::isSavingTypeChanged, f.model.get(),
        [&] { order.push_back(f.model->meetingTypesEditor()->isSavingType() ? "saving" : "saved"); });
    QObject::connect(
        f.model->meetingTypesEditor(), &Types::typeErrorChanged, f.model.get(), [&] { order.push_back("error"); });
    QObject::connect(
        f.model->meetingTypesEditor(), &Types::meetingTypesChanged, f.model.get(), [&] { order.push_back("types"); });
    QObject::connect(f.model->meetingTypesEditor()->typeEditor(), &CorvelleUI::MeetingTypeEditor::openChanged,
        f.model.get(), [&] { order.push_back("editor"); });
    f.model->meetingTypesEditor()->saveType();
    f.settle();
    EXPECT_EQ(order, (std::vector<std::string> { "saving", "types", "editor", "saved" }));
}

TEST(ChannelSettingsMeetingTypes, DeletingRemovesTheRowAndLeavesAnOpenEditorAlone)
{
    EditorsFixture f({ MeetingType { .id = "a", .name = "A" }, MeetingType { .id = "b", .name = "B" } });
    f.model->meetingTypesEditor()->beginEditType(QStringLiteral("a"));
    f.model->meetingTypesEditor()->deleteType(QStringLiteral("a"));
    EXPECT_EQ(f.model->meetingTypesEditor()->deletingTypeID(), std::optional<std::string>("a"));
    f.settle();
    EXPECT_EQ(editorsTypeIDs(*f.model), std::vector<std::string> { "b" });
    EXPECT_FALSE(f.model->meetingTypesEditor()->deletingTypeID());
    EXPECT_TRUE(f.model->meetingTypesEditor()->typeDraft());

    f.service->failures["deleteMeetingType"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins));
    f.model->meetingTypesEditor()->deleteType(QStringLiteral("b"));
    f.settle();
    EXPECT_EQ(editorsTypeIDs(*f.model), std::vector<std::string> { "b" });
    EXPECT_EQ(f.model->meetingTypesEditor()->typeError(), std::optional<std::string>("Only admins can do that."));
    EXPECT_FALSE(f.model->meetingTypesEditor()->deletingTypeID());
}

TEST(ChannelSettingsMeetingTypes, TheLensLabelNamesOnlyAChoiceThatExists)
{
    EditorsFixture f({}, { ChannelLens { .id = "l1", .name = "Our discovery" } });
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases {
        { std::nullopt, "None (use inline)" },
        { "", "None (use inline)" },
        { "builtin.lens_discovery", "Client discovery" },
        { "l1", "Our discovery" },
        { "l-deleted", "None (use inline)" },
    };
    for (const auto& [ref, label] : cases) {
        EXPECT_EQ(f.model->meetingTypesEditor()->lensLabel(ref), label) << ref.value_or("(none)");
    }
    const auto menu = f.model->meetingTypesEditor()->lensMenu();
    ASSERT_EQ(menu.size(), 10);
    EXPECT_EQ(menu.front().toMap()["title"].toString(), QString::fromUtf8("\U0001F4BC  Sales call"));
    EXPECT_EQ(menu.back().toMap()["title"].toString(), QStringLiteral("Our discovery"));
}

TEST(ChannelSettingsMeetingTypes, TheEditorWritesOnlyIntoAnOpenDraft)
{
    EditorsFixture f({ MeetingType { .id = "t1", .name = "Sync", .analysisViewers = { "u-bo", "u-cy", "u-bo" } } });
    auto& editor = f.types();
    editor.setName("Late keystroke");
    editor.setAutoShare(true);
    editor.toggleViewer("u-bo");
    EXPECT_FALSE(f.model->meetingTypesEditor()->typeDraft()) << "a write never opens an editor";

    f.model->meetingTypesEditor()->beginEditType(QStringLiteral("t1"));
    const auto draft = *f.model->meetingTypesEditor()->typeDraft();
    EXPECT_EQ(draft.emoji, "");
    EXPECT_EQ(draft.playbook, "");
    EXPECT_EQ(draft.lensInstructions, "");
    QSignalSpy viewers(&editor, &CorvelleUI::MeetingTypeEditor::analysisViewersChanged);
    QSignalSpy names(&editor, &CorvelleUI::MeetingTypeEditor::nameChanged);
    editor.toggleViewer("u-bo");
    EXPECT_EQ(editor.analysisViewers(), QStringList { "u-cy" }) << "every copy goes at once";
    editor.toggleViewer("u-bo");
    EXPECT_EQ(editor.analysisViewers(), (QStringList { "u-cy", "u-bo" }));
    EXPECT_EQ(viewers.count(), 2);
    EXPECT_EQ(names.count(), 0) << "only the field that moved is announced";
    editor.setLensRef("");
    EXPECT_EQ(f.model->meetingTypesEditor()->typeDraft()->lensRef, std::nullopt) << "empty stores none";
}

// --- Lenses ----------------------------------------------------------------------------------

TEST(ChannelSettingsEditors, TheListsPassTheModelTester)
{
    EditorsFixture f({ MeetingType { .id = "t1", .name = "Sync" } }, { ChannelLens { .id = "l1", .name = "Own" } },
        { ReportKit { .id = "k1", .name = "Digest" } });
    QAbstractItemModelTester types(
        f.model->meetingTypesEditor()->meetingTypeRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester lenses(
        f.model->lensesEditor()->lensRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester kits(
        f.model->reportKitsEditor()->reportKitRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.model->meetingTypesEditor()->beginNewType();
    f.types().setName("Retro");
    f.model->meetingTypesEditor()->saveType();
    f.model->lensesEditor()->beginNewLens();
    f.model->lensesEditor()->lensEditor()->setName("Pricing");
    f.model->lensesEditor()->saveLens();
    f.model->reportKitsEditor()->requestDeleteReportKit(QStringLiteral("k1"));
    f.model->reportKitsEditor()->deleteReportKit(QStringLiteral("k1"));
    f.settle();
    EXPECT_EQ(f.model->meetingTypesEditor()->meetingTypeRows()->rowCount(), 2);
    EXPECT_EQ(f.model->lensesEditor()->lensRows()->rowCount(), 2);
    EXPECT_EQ(f.model->reportKitsEditor()->reportKitRows()->rowCount(), 0);
}

} // namespace
