#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "CorvelleUI/Missions/RecapSharing.h"
#include "TestSupport/ScratchFolder.h"

namespace RecapFilesTesting {

namespace Files = CorvelleUI::RecapFiles;

QImage pictureOf(QColor colour)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(RecapFiles, TheCardAlwaysDrawsSevenBars)
{
    using Bars = std::vector<std::int64_t>;
    EXPECT_EQ(Files::sevenBars({ 1, 2, 3, 4, 5, 6, 7 }), (Bars { 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(Files::sevenBars({}), Bars(7, 0));
    EXPECT_EQ(Files::sevenBars({ 9, 8 }), (Bars { 9, 8, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Files::sevenBars({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }), (Bars { 1, 2, 3, 4, 5, 6, 7 }));
}

TEST(RecapFiles, ASecondSaveInTheSameSecondTakesTheNextFreeName)
{
    TestSupport::ScratchFolder scratch;
    const auto folder = QString::fromStdString(scratch.path().string());
    const auto base = Files::downloadsBaseName(QDateTime(QDate(2025, 3, 4), QTime(14, 5, 9)));
    EXPECT_EQ(base, QStringLiteral("voxlet Recap 2025-03-04 14.05.09"));
    const auto first = Files::freeFileName(folder, base);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("voxlet Recap 2025-03-04 14.05.09.png"));
    ASSERT_TRUE(Files::writePNG(pictureOf(Qt::red), first, false));
    const auto second = Files::freeFileName(folder, base);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("voxlet Recap 2025-03-04 14.05.09 2.png"));
    ASSERT_TRUE(Files::writePNG(pictureOf(Qt::blue), second, false));
    EXPECT_EQ(QFileInfo(Files::freeFileName(folder, base)).fileName(),
        QStringLiteral("voxlet Recap 2025-03-04 14.05.09 3.png"));
    // The first file is still the first card.
    EXPECT_EQ(QImage(first).pixelColor(0, 0), QColor(Qt::red));
}

TEST(RecapFiles, AMissingFolderIsMadeAndAPrivateCardIsTheOwnersAlone)
{
    TestSupport::ScratchFolder scratch;
    const auto path = QString::fromStdString((scratch.path() / "a" / "b" / "card.png").string());
    ASSERT_TRUE(Files::writePNG(pictureOf(Qt::green), path, true));
    EXPECT_EQ(QImage(path).size(), QSize(40, 20));
    struct stat info {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    // Written again in place: replaced whole.
    ASSERT_TRUE(Files::writePNG(pictureOf(Qt::blue), path, true));
    EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::blue));
}

TEST(RecapFiles, AnUnwritableFolderOrAnEmptyPictureWritesNothingAndKeepsTheOldFile)
{
    TestSupport::ScratchFolder scratch;
    const auto folder = QString::fromStdString((scratch.path() / "locked").string());
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto path = QDir(folder).filePath(QStringLiteral("card.png"));
    ASSERT_TRUE(Files::writePNG(pictureOf(Qt::red), path, false));
    EXPECT_FALSE(Files::writePNG(QImage(), path, false));
    EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::red));

    ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0500), 0);
    const bool rootIgnoresModes = access(folder.toLocal8Bit().constData(), W_OK) == 0;
    if (!rootIgnoresModes) {
        EXPECT_FALSE(Files::writePNG(pictureOf(Qt::blue), path, false));
        EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::red));
    }
    chmod(folder.toLocal8Bit().constData(), 0700);
    // A folder that cannot be made, below a file.
    QFile blocker(QString::fromStdString((scratch.path() / "file").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto below = QString::fromStdString((scratch.path() / "file" / "card.png").string());
    EXPECT_FALSE(Files::writePNG(pictureOf(Qt::blue), below, false));
    EXPECT_FALSE(QFileInfo::exists(below));
}

} // namespace RecapFilesTesting
