#include "DictationCore/InsertionOutcome.h"

#include <gtest/gtest.h>

#include "DictationCore/TextInserting.h"

using namespace DictationCore;

TEST(InsertionOutcome, InsertedValuesCompareByTheirTargetAndOtherCasesOnlyToThemselves)
{
    EXPECT_EQ(InsertionOutcome::inserted(std::nullopt), InsertionOutcome::inserted(std::nullopt));
    EXPECT_EQ(InsertionOutcome::inserted("org.gnome.TextEditor"), InsertionOutcome::inserted("org.gnome.TextEditor"));
    EXPECT_NE(InsertionOutcome::inserted("org.gnome.TextEditor"), InsertionOutcome::inserted("org.kde.kate"));
    EXPECT_NE(InsertionOutcome::inserted(std::nullopt), InsertionOutcome::inserted("org.kde.kate"));
    EXPECT_NE(InsertionOutcome::routedToNotepad(), InsertionOutcome::pasteFailed());
    EXPECT_EQ(InsertionOutcome::pasteFailed(), InsertionOutcome::pasteFailed());
    EXPECT_NE(InsertionOutcome::routedToNotepad(), InsertionOutcome::inserted(std::nullopt));
}

TEST(InsertionOutcome, KindNamesRoundTripAndUnknownNamesGiveNothing)
{
    for (auto kind : { InsertionOutcome::Kind::inserted, InsertionOutcome::Kind::routedToNotepad,
             InsertionOutcome::Kind::pasteFailed }) {
        EXPECT_EQ(insertionOutcomeKindFromString(toString(kind)), kind);
    }
    EXPECT_FALSE(insertionOutcomeKindFromString("Inserted").has_value());
}

namespace {
class RecordingInserter final : public TextInserting {
public:
    using TextInserting::insert;
    InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) override
    {
        lastText = std::string(text);
        hadHandler = static_cast<bool>(onLateFailure);
        return InsertionOutcome::inserted("app");
    }
    std::string lastText;
    bool hadHandler = true;
};
} // namespace

TEST(TextInserting, InsertWithoutHandlerPassesNoHandler)
{
    RecordingInserter inserter;
    EXPECT_EQ(inserter.insert("hello"), InsertionOutcome::inserted("app"));
    EXPECT_EQ(inserter.lastText, "hello");
    EXPECT_FALSE(inserter.hadHandler);
}
