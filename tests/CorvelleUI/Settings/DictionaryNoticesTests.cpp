// The dictionary page's notices: each failure's line, the footnote, and their signals only on a
// change.

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include "CorvelleUI/Settings/DictionaryNotices.h"

namespace DictionaryNoticesTests {

namespace {

using CorvelleUI::DictionaryNotices;

TEST(DictionaryNotices, EachFailureShowsItsOwnLineAndOnlyAChangeIsTold)
{
    DictionaryNotices notices;
    QSignalSpy failures(&notices, &DictionaryNotices::failuresChanged);
    EXPECT_EQ(notices.saveFailureLine(), QString());
    EXPECT_EQ(notices.readFailureLine(), QString());
    EXPECT_EQ(notices.changeFailureLine(), QString());

    struct Step {
        bool saveFailed;
        bool readFailed;
        const char* change;
        int signals;
    };
    const Step steps[] = {
        { false, false, nullptr, 0 },
        { true, false, nullptr, 1 },
        { true, false, nullptr, 0 },
        { true, true, nullptr, 1 },
        { true, true, DictionaryNotices::starFailedText, 1 },
        { true, true, DictionaryNotices::starFailedText, 0 },
        { false, true, DictionaryNotices::removeFailedText, 2 },
        { false, false, nullptr, 2 },
    };
    for (const Step& step : steps) {
        failures.clear();
        notices.setFailures(step.saveFailed, step.readFailed);
        notices.setChangeFailure(step.change);
        EXPECT_EQ(failures.count(), step.signals);
        EXPECT_EQ(notices.saveFailed(), step.saveFailed);
        EXPECT_EQ(notices.readFailed(), step.readFailed);
        EXPECT_EQ(notices.saveFailureLine(),
            step.saveFailed ? QString::fromUtf8(DictionaryNotices::saveFailedText) : QString());
        EXPECT_EQ(notices.readFailureLine(),
            step.readFailed ? QString::fromUtf8(DictionaryNotices::readFailedText) : QString());
        EXPECT_EQ(notices.changeFailureLine(), step.change ? QString::fromUtf8(step.change) : QString());
    }
}

TEST(DictionaryNotices, TheFootnoteFollowsTheAccountsSync)
{
    DictionaryNotices notices;
    QSignalSpy footnote(&notices, &DictionaryNotices::footnoteChanged);
    EXPECT_EQ(notices.footnote(), QString::fromUtf8(DictionaryNotices::localFootnote));
    notices.setSyncedWithAccount(false);
    EXPECT_EQ(footnote.count(), 0);
    notices.setSyncedWithAccount(true);
    EXPECT_EQ(footnote.count(), 1);
    EXPECT_EQ(notices.footnote(), QString::fromUtf8(DictionaryNotices::syncedFootnote));
    notices.setSyncedWithAccount(false);
    EXPECT_EQ(footnote.count(), 2);
    EXPECT_EQ(notices.footnote(), QString::fromUtf8(DictionaryNotices::localFootnote));
}

} // namespace

} // namespace DictionaryNoticesTests
