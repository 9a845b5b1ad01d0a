#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <QTemporaryDir>
#include <QUrl>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"
#include "Support/Text.h"

// A document read into a playbook or instructions field: the reader, the 12,000 cut, the notice
// and error, and the editor it was chosen for.
namespace {

using namespace SettingsModelTesting;

const std::string importsTrimmedNotice = "Trimmed to 12,000 characters.";
const std::string importsReadError = "Couldn't read that file.";
// A importsFamily emoji: several code points, one user-perceived character.
const std::string importsFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

std::string importsRepeated(const std::string& piece, std::size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

struct ImportsFixture : SettingsFixture {
    QTemporaryDir folder;

    ImportsFixture()
    {
        build();
        model->meetingTypesEditor()->beginNewType();
        model->meetingTypesEditor()->typeEditor()->setPlaybook("Earlier text");
    }
    QUrl file(const std::string& name, const std::string& bytes)
    {
        const auto path = folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
    std::string playbook() const
    {
        return model->meetingTypesEditor()->typeDraft() ? model->meetingTypesEditor()->typeDraft()->playbook
                                                        : std::string();
    }
};

TEST(ChannelSettingsImports, ADocumentFillsTheFieldCutAtTwelveThousandCharacters)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string field; // what the field holds after the import
        bool notice;
    };
    const auto ascii = std::string(12000, 'a');
    const std::vector<Case> cases {
        { "exactly 12,000", ascii, ascii, false },
        { "12,001", ascii + "b", ascii, true },
        { "12,000 emoji, several bytes each", importsRepeated("\U0001F50D", 12000),
            importsRepeated("\U0001F50D", 12000), false },
        { "a cluster at the boundary stays whole", std::string(11999, 'a') + importsFamily + "b",
            std::string(11999, 'a') + importsFamily, true },
        { "an empty file empties the field", "", "", false },
        { "Markdown as read, no trimming", "  # Plan\r\n- one  \n", "  # Plan\r\n- one  \n", false },
        { "UTF-16 with its mark",
            std::string("\xFF\xFE"
                        "A\0b\0",
                6),
            "Ab", false },
        { "Latin-1",
            "Caf\xE9 cr\xE8me br\xFBl\xE9"
            "e, d\xE9j\xE0 vu, na\xEFve fa\xE7"
            "ade",
            "Caf\u00E9 cr\u00E8me br\u00FBl\u00E9"
            "e, d\u00E9j\u00E0 vu, na\u00EFve fa\u00E7"
            "ade",
            false },
    };
    for (const auto& c : cases) {
        ImportsFixture f;
        f.model->meetingTypesEditor()->importPlaybook(f.file("doc.md", c.bytes));
        f.settle();
        EXPECT_EQ(f.playbook(), c.field) << c.name;
        EXPECT_EQ(f.model->meetingTypesEditor()->playbookImportNotice(),
            c.notice ? std::optional(importsTrimmedNotice) : std::nullopt)
            << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->playbookImportError()) << c.name;
        EXPECT_LE(Support::Text::graphemeCount(f.playbook()), 12000u) << c.name;
    }
}

TEST(ChannelSettingsImports, WhatIsNoReadableTextGivesTheErrorAndKeepsTheField)
{
    struct Case {
        const char* name;
        std::function<QUrl(ImportsFixture&)> url;
    };
    const std::vector<Case> cases {
        { "NUL bytes", [](ImportsFixture& f) { return f.file("nul.txt", std::string("text\0more", 9)); } },
        { "a control character after decoding",
            [](ImportsFixture& f) {
                return f.file("u16.txt",
                    std::string("\xFF\xFE"
                                "a\0\0\0b\0",
                        8));
            } },
        { "a missing file", [](ImportsFixture& f) { return QUrl::fromLocalFile(f.folder.filePath("gone.md")); } },
        { "a folder", [](ImportsFixture& f) { return QUrl::fromLocalFile(f.folder.path()); } },
        { "a named pipe, refused without waiting for a writer",
            [](ImportsFixture& f) {
                const auto path = f.folder.filePath("pipe.md");
                ::mkfifo(path.toLocal8Bit().constData(), 0600);
                return QUrl::fromLocalFile(path);
            } },
        { "a web address", [](ImportsFixture&) { return QUrl("https://example.com/plan.md"); } },
    };
    for (const auto& c : cases) {
        ImportsFixture f;
        f.model->meetingTypesEditor()->applyImportedPlaybook(std::string(12001, 'x'));
        ASSERT_TRUE(f.model->meetingTypesEditor()->playbookImportNotice()) << c.name;
        f.model->meetingTypesEditor()->typeEditor()->setPlaybook("Earlier text");
        f.model->meetingTypesEditor()->importPlaybook(c.url(f));
        f.settle();
        EXPECT_EQ(f.playbook(), "Earlier text") << c.name;
        EXPECT_EQ(f.model->meetingTypesEditor()->playbookImportError(), std::optional(importsReadError)) << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->playbookImportNotice()) << "an earlier notice goes: " << c.name;
    }
}

TEST(ChannelSettingsImports, ALargeFileIsReadOffTheUiThreadAndOnlyInPart)
{
    ImportsFixture f;
    // 3 MiB of text: read up to the reader's limit, then cut like any other.
    f.model->meetingTypesEditor()->importPlaybook(f.file("big.txt", std::string(3 * 1024 * 1024, 'z')));
    EXPECT_EQ(f.playbook(), "Earlier text") << "nothing is read on the UI thread";
    EXPECT_EQ(f.executor->pending(), 1u);
    f.settle();
    EXPECT_EQ(f.playbook(), std::string(12000, 'z'));
    EXPECT_EQ(f.model->meetingTypesEditor()->playbookImportNotice(), std::optional(importsTrimmedNotice));
}

TEST(ChannelSettingsImports, AReadIsAppliedOnlyToTheEditorItWasChosenFor)
{
    struct Case {
        const char* name;
        std::function<void(CorvelleUI::ChannelSettingsViewModel&)> meanwhile;
        std::string playbook;
    };
    const std::vector<Case> cases {
        { "still open", [](auto&) {}, "From the file" },
        { "cancelled", [](auto& model) { model.meetingTypesEditor()->cancelTypeEdit(); }, "" },
        { "replaced by another editor",
            [](auto& model) {
                model.meetingTypesEditor()->beginNewType();
                model.meetingTypesEditor()->typeEditor()->setPlaybook("Typed in the new one");
            },
            "Typed in the new one" },
    };
    for (const auto& c : cases) {
        ImportsFixture f;
        f.model->meetingTypesEditor()->importPlaybook(f.file("doc.md", "From the file"));
        c.meanwhile(*f.model);
        f.settle();
        EXPECT_EQ(f.playbook(), c.playbook) << c.name;
        EXPECT_FALSE(f.model->meetingTypesEditor()->playbookImportError()) << c.name;
    }
}

TEST(ChannelSettingsImports, EachEditorHasItsOwnFieldNoticeAndError)
{
    ImportsFixture f;
    f.model->lensesEditor()->beginNewLens();
    f.model->reportKitsEditor()->startNewReportKit();
    f.model->lensesEditor()->importLensPlaybook(f.file("lens.md", std::string(12001, 'l')));
    f.model->reportKitsEditor()->importReportInstructions(QUrl("ftp://example.com/x.txt"));
    f.settle();
    EXPECT_EQ(f.model->lensesEditor()->lensDraft()->playbook, std::string(12000, 'l'));
    EXPECT_EQ(f.model->lensesEditor()->lensImportNotice(), std::optional(importsTrimmedNotice));
    EXPECT_EQ(f.model->reportKitsEditor()->reportImportError(), std::optional(importsReadError));
    EXPECT_EQ(f.playbook(), "Earlier text");
    EXPECT_FALSE(f.model->meetingTypesEditor()->playbookImportNotice());
    EXPECT_FALSE(f.model->meetingTypesEditor()->playbookImportError());

    // A template replaces the field and clears the pair; typing leaves a notice alone.
    f.model->lensesEditor()->lensEditor()->setPlaybook("typed");
    EXPECT_TRUE(f.model->lensesEditor()->lensImportNotice());
    f.model->lensesEditor()->applyLensTemplate(QStringLiteral("lens_discovery"));
    EXPECT_EQ(
        f.model->lensesEditor()->lensDraft()->playbook, ChannelsKit::ChannelPlaybookTemplates::discovery.playbook);
    EXPECT_FALSE(f.model->lensesEditor()->lensImportNotice());
    f.model->reportKitsEditor()->applyReportTemplate(QStringLiteral("lens_sales"));
    EXPECT_FALSE(f.model->reportKitsEditor()->reportImportError());
    EXPECT_EQ(f.model->reportKitsEditor()->reportKitDraft()->analysisInstructions,
        ChannelsKit::ChannelPlaybookTemplates::sales.playbook);
}

TEST(ChannelSettingsImports, TheCounterCountsWhatIsTypedBeyondTheLimit)
{
    ImportsFixture f;
    f.model->meetingTypesEditor()->typeEditor()->setPlaybook(
        QString::fromStdString(std::string(12004, 'a') + importsFamily));
    EXPECT_EQ(f.model->meetingTypesEditor()->typeEditor()->playbookCount(), QStringLiteral("12005 / 12000"));
    EXPECT_EQ(f.playbook().size(), 12004u + importsFamily.size()) << "typing is never cut";
}

} // namespace
