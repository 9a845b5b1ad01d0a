#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Library/NotepadFolders.h"

namespace {

using CorvelleUI::NotepadFolders;

// One change of the folder chosen, and what the folders show and tell after it.
struct FolderStep {
    const char* action; // "select", "text", "quiet"
    std::optional<std::string> id;
    std::optional<std::string> selected;
    int announced; // selectedIDChanged since the step before
    int chosen; // runs of the model's callback since the step before
};

TEST(NotepadFolders, TellsTheModelOnlyOfAChoiceThatChangedTheFolder)
{
    const std::vector<std::vector<FolderStep>> walks {
        // A choice runs the callback once; the same choice again neither announces nor runs it.
        { { "select", "F1", "F1", 1, 1 }, { "select", "F1", "F1", 0, 0 }, { "select", std::nullopt, std::nullopt, 1, 1 } },
        // The text form: an empty id lists every note.
        { { "text", "F2", "F2", 1, 1 }, { "text", "", std::nullopt, 1, 1 }, { "text", "", std::nullopt, 0, 0 } },
        // A quiet clear announces the change but leaves the reload to the change that asked it.
        { { "select", "F1", "F1", 1, 1 }, { "quiet", std::nullopt, std::nullopt, 1, 0 },
            { "quiet", std::nullopt, std::nullopt, 0, 0 } },
    };
    for (const auto& walk : walks) {
        int chosen = 0;
        NotepadFolders folders([&chosen] { ++chosen; });
        QSignalSpy announced(&folders, &NotepadFolders::selectedIDChanged);
        int step = 0;
        for (const auto& item : walk) {
            const std::string action = item.action;
            const int chosenBefore = chosen;
            announced.clear();
            if (action == "select")
                folders.select(item.id);
            else if (action == "text")
                folders.setSelectedIDText(QString::fromStdString(item.id.value_or("")));
            else
                folders.clearQuietly();
            EXPECT_EQ(folders.selectedID(), item.selected) << "step " << step;
            EXPECT_EQ(folders.selectedIDText().toStdString(), item.selected.value_or("")) << "step " << step;
            EXPECT_EQ(announced.count(), item.announced) << "step " << step;
            EXPECT_EQ(chosen - chosenBefore, item.chosen) << "step " << step;
            ++step;
        }
    }
}

TEST(NotepadFolders, ListsTheFoldersReadInTheirOrder)
{
    NotepadFolders folders({});
    folders.show({ { .id = "F2", .name = "Work" }, { .id = "F1", .name = "Ideas" } });
    ASSERT_EQ(folders.rows()->count(), 2);
    EXPECT_EQ(folders.rows()->valueAt(0, "name").toString(), QStringLiteral("Work"));
    EXPECT_EQ(folders.rows()->rowOf(QStringLiteral("F1")), 1);
    folders.show({});
    EXPECT_EQ(folders.rows()->count(), 0);
}

} // namespace
