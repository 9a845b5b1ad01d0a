#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "CorvelleApp/Library/StoreOpener.h"
#include "Support/Log.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using CorvelleApp::StoreOpener;

struct Opening {
    int failuresBeforeSuccess = 0;
    int attempts = 0;
    std::vector<double> pauses;
    std::filesystem::path folder;

    StoreOpener opener()
    {
        return StoreOpener([this](double seconds) { pauses.push_back(seconds); },
            [this](const std::string& path) -> std::shared_ptr<Store::SQLiteStore> {
                ++attempts;
                if (attempts <= failuresBeforeSuccess) {
                    throw std::runtime_error("database is locked");
                }
                return std::make_shared<Store::SQLiteStore>(path);
            });
    }
};

class StoreOpenerTest : public ::testing::Test {
protected:
    TestSupport::ScratchFolder scratch_ { "opener" };
    std::filesystem::path folder = scratch_.path();
};

TEST_F(StoreOpenerTest, ADatabaseThatOpensOnTheSecondAttemptCostsOneLineAndOnePause)
{
    Opening opening { .failuresBeforeSuccess = 1 };
    auto opener = opening.opener();
    Support::Log::Capture log;
    auto store = opener.openSQLiteStoreWithRetries(folder / "Corvelle" / "quorrel.sqlite", 3, 0.5);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(opening.pauses, std::vector<double> { 0.5 });
    EXPECT_EQ(log.count("Corvelle store: sqlite open attempt 1/3 failed: database is locked"), 1u);
    EXPECT_EQ(log.count("sqlite open attempt"), 1u);
}

TEST_F(StoreOpenerTest, ADatabaseThatNeverOpensTriesThreeTimesAndKeepsTheLastError)
{
    Opening opening { .failuresBeforeSuccess = 99 };
    auto opener = opening.opener();
    Support::Log::Capture log;
    EXPECT_EQ(opener.openSQLiteStoreWithRetries(folder / "db.sqlite", 3, 0.5), nullptr);
    EXPECT_EQ(opening.attempts, 3);
    EXPECT_EQ(opening.pauses.size(), 2u);
    EXPECT_EQ(log.count("Corvelle store: sqlite open attempt 3/3 failed"), 1u);
    EXPECT_EQ(opener.lastStoreOpenError(), "database is locked");
    EXPECT_EQ(opener.memoryOnlyLine(),
        "Corvelle store: sqlite open FAILED after retries — falling back to MEMORY-ONLY store; recordings this session "
        "will NOT persist: database is locked");
}

TEST_F(StoreOpenerTest, TheRealOpenFailsOnAFolderThatCannotBeMade)
{
    std::ofstream(folder / "file") << "x";
    StoreOpener opener([](double) {});
    EXPECT_EQ(opener.openSQLiteStoreWithRetries(folder / "file" / "Corvelle" / "quorrel.sqlite", 1, 0), nullptr);
    EXPECT_TRUE(opener.lastStoreOpenError().has_value());
    EXPECT_EQ(StoreOpener().memoryOnlyLine().substr(StoreOpener().memoryOnlyLine().size() - 13), "unknown error");
}

TEST_F(StoreOpenerTest, AFileThatIsNotADatabaseFailsEveryAttemptAndIsLeftAsItWas)
{
    const auto database = folder / "Corvelle" / "quorrel.sqlite";
    std::filesystem::create_directories(database.parent_path());
    const std::string contents(4096, 'x');
    std::ofstream(database) << contents;
    StoreOpener opener([](double) {});

    EXPECT_EQ(opener.openSQLiteStoreWithRetries(database, 3, 0), nullptr);

    std::ifstream input(database);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), contents);
    EXPECT_FALSE(std::filesystem::exists(database.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(database.string() + "-journal"));
    EXPECT_EQ(StoreOpener::memoryOnlyNotice(database),
        "Zib can't open its library, so takes aren't being kept — the file is " + database.string() + ".");
}

} // namespace
