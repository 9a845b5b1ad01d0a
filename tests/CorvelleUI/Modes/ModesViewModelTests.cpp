#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include "AppCore/BuiltinModes.h"
#include "AppCore/CallLens.h"
#include "CorvelleUI/Modes/ModesViewModel.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Store/ModeCatalog.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Text.h"

namespace ModesViewModelTests {

namespace {

using AppCore::CallLens;
using AppCore::Mode;
using CorvelleUI::ModesLensEditor;
using CorvelleUI::ModesModeEditor;
using CorvelleUI::ModesViewModel;

// A thread check shared by the fakes: any store call made on the test's thread, which plays
// the UI thread, is counted and refused.
struct UIThreadGuard {
    void enter() const
    {
        if (std::this_thread::get_id() == uiThread) {
            ++callsOnUIThread;
            throw std::logic_error("a store call on the UI thread");
        }
    }
    std::thread::id uiThread = std::this_thread::get_id();
    mutable std::atomic<int> callsOnUIThread = 0;
    std::atomic<bool> armed = false;
};

class GuardedModeStore final : public Store::ModeStore {
public:
    explicit GuardedModeStore(UIThreadGuard& guard)
        : guard(guard)
    {
    }
    void saveMode(const Mode& mode) override
    {
        check();
        if (failWrites)
            throw std::runtime_error("database is locked");
        memory.saveMode(mode);
    }
    void deleteMode(const std::string& id) override
    {
        check();
        if (failWrites)
            throw std::runtime_error("database is locked");
        memory.deleteMode(id);
    }
    std::vector<Mode> userModes() override
    {
        check();
        return memory.userModes();
    }
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override
    {
        check();
        memory.setAppMapping(bundleID, modeID);
    }
    void removeAppMapping(const std::string& bundleID) override
    {
        check();
        memory.removeAppMapping(bundleID);
    }
    std::map<std::string, std::string> appMappings() override
    {
        check();
        return memory.appMappings();
    }
    bool isFlagSet(const std::string& key) override { return memory.isFlagSet(key); }
    void setFlag(const std::string& key) override { memory.setFlag(key); }
    void clearFlag(const std::string& key) override { memory.clearFlag(key); }

    Store::MemoryModeStore memory;
    std::atomic<bool> failWrites = false;

private:
    void check() const
    {
        if (guard.armed)
            guard.enter();
    }
    UIThreadGuard& guard;
};

class GuardedLensStore final : public Store::CallLensStore {
public:
    explicit GuardedLensStore(UIThreadGuard& guard)
        : guard(guard)
    {
    }
    std::vector<CallLens> lenses() override
    {
        guard.enter();
        if (failReads)
            throw std::runtime_error("disk I/O error");
        return memory.lenses();
    }
    void saveLens(const CallLens& lens) override
    {
        guard.enter();
        if (failWrites)
            throw std::runtime_error("database is locked");
        memory.saveLens(lens);
    }
    void deleteLens(const std::string& id) override
    {
        guard.enter();
        memory.deleteLens(id);
    }

    Store::MemoryStore memory;
    std::atomic<bool> failReads = false;
    std::atomic<bool> failWrites = false;

private:
    UIThreadGuard& guard;
};

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

struct ModesFixture {
    explicit ModesFixture(bool withLenses = true)
    {
        catalog = std::make_shared<Store::ModeCatalog>(modeStore);
        guard.armed = true;
        makeModel(withLenses);
    }
    void makeModel(bool withLenses)
    {
        testers.clear();
        model.reset();
        model = std::make_unique<ModesViewModel>(ModesViewModel::Services {
            .catalog = catalog,
            .lensStore = withLenses ? lensStore : nullptr,
            .executor = executor,
            .mainQueue = mainQueue,
            // A second later at each call, so lenses list in the order they were made.
            .now = [this] { return Support::Date::fromSecondsSince1970(1'800'000'000 + ++ticks); },
        });
        for (auto* list : { model->builtinModes(), model->userModes(), model->builtinLenses(), model->userLenses(),
                 model->mode()->selectedApps() })
            testers.push_back(
                std::make_unique<QAbstractItemModelTester>(list, QAbstractItemModelTester::FailureReportingMode::Fatal));
        settle();
    }
    // Lets every action the model started come back and land.
    void settle()
    {
        for (;;) {
            mainQueue->drain();
            if (model->pendingActions() == 0 && mainQueue->pendingCount() == 0)
                return;
            std::this_thread::yield();
        }
    }
    std::vector<std::string> userModeNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : model->userModes()->rows())
            names.push_back(row.values.at(0).toString().toStdString());
        return names;
    }
    std::vector<std::string> userLensNames() const
    {
        std::vector<std::string> names;
        for (const auto& row : model->userLenses()->rows())
            names.push_back(row.values.at(0).toString().toStdString());
        return names;
    }
    void selectNewMode()
    {
        model->newMode();
        settle();
    }

    UIThreadGuard guard;
    std::shared_ptr<GuardedModeStore> modeStore = std::make_shared<GuardedModeStore>(guard);
    std::shared_ptr<GuardedLensStore> lensStore = std::make_shared<GuardedLensStore>(guard);
    std::shared_ptr<Store::ModeCatalog> catalog;
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::unique_ptr<ModesViewModel> model;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    int ticks = 0;
};

} // namespace

TEST(ModesViewModel, ANewModelShowsCleanUpCleanAndListsEveryBuiltInModeAndLens)
{
    ModesFixture fixture;
    const auto& model = *fixture.model;
    const auto cleanup = AppCore::BuiltinModes::cleanup();
    EXPECT_EQ(model.family(), "dictation");
    EXPECT_EQ(model.selectedID(), "builtin.cleanup");
    EXPECT_EQ(model.mode()->draftName(), q(cleanup.name));
    EXPECT_EQ(model.mode()->draftTemplate(), q(cleanup.template_));
    EXPECT_EQ(model.mode()->draftWeight(), q(AppCore::toString(cleanup.weight)));
    EXPECT_EQ(model.mode()->draftTone(), "");
    EXPECT_FALSE(model.mode()->isDirty());
    EXPECT_FALSE(model.mode()->canSave());
    EXPECT_TRUE(model.mode()->selectedIsBuiltin());
    EXPECT_EQ(model.selectedLensID(), "");
    EXPECT_EQ(model.builtinModes()->count(), 8);
    EXPECT_EQ(model.builtinModes()->valueAt(1, "symbol"), "wand.and.stars");
    EXPECT_EQ(model.builtinModes()->valueAt(1, "selected"), true);
    EXPECT_EQ(model.builtinModes()->valueAt(0, "selected"), false);
    EXPECT_EQ(model.userModes()->count(), 0);
    EXPECT_EQ(model.builtinLenses()->count(), 5);
    EXPECT_EQ(model.builtinLenses()->valueAt(0, "symbol"), "chart.line.uptrend.xyaxis");
    EXPECT_EQ(model.userLenses()->count(), 0);
    EXPECT_EQ(fixture.guard.callsOnUIThread.load(), 0);
}

TEST(ModesViewModel, ABuiltInModeIsNeverSavedAndANameOfOnlySpacesCannotBeSaved)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    model.select("builtin.email");
    model.mode()->setDraftName("My email");
    EXPECT_TRUE(model.mode()->isDirty());
    EXPECT_FALSE(model.mode()->canSave());
    QSignalSpy announced(&model, &ModesViewModel::changed);
    model.mode()->save();
    fixture.settle();
    EXPECT_EQ(announced.count(), 0) << "a refused save announces nothing";
    EXPECT_EQ(fixture.catalog->mode("builtin.email")->name, "Email");

    fixture.selectNewMode();
    struct Case {
        const char* what;
        std::string name;
        bool canSave;
    };
    for (const auto& c : std::vector<Case> { { "only spaces and tabs", " \t  ", false }, { "empty", "", false },
             { "a line break is not trimmed", "\n", true }, { "surrounding spaces", "  Ship log  ", true } }) {
        model.mode()->setDraftName(q(c.name));
        EXPECT_EQ(model.mode()->canSave(), c.canSave) << c.what;
    }
    model.mode()->save();
    fixture.settle();
    EXPECT_EQ(fixture.userModeNames(), std::vector<std::string> { "  Ship log  " }) << "saved as typed";
    EXPECT_FALSE(model.mode()->isDirty());
}

TEST(ModesViewModel, SavingWritesEveryDraftAndAnEmptyToneMeansNoDefaultTone)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    fixture.selectNewMode();
    model.mode()->setDraftName("Ship log");
    model.mode()->setDraftTemplate("Write it as a ship's log entry.");
    model.mode()->setDraftWeight("heavy");
    model.mode()->setDraftTone("salty");
    ASSERT_TRUE(model.mode()->canSave());
    model.mode()->save();
    fixture.settle();
    auto stored = fixture.catalog->mode(model.selectedID().toStdString());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->template_, "Write it as a ship's log entry.");
    EXPECT_EQ(stored->weight, AppCore::ModeWeight::heavy);
    EXPECT_EQ(stored->defaultTone, "salty");
    EXPECT_EQ(model.mode()->selectedModeName(), "Ship log");

    model.mode()->setDraftTone("");
    model.mode()->save();
    fixture.settle();
    stored = fixture.catalog->mode(model.selectedID().toStdString());
    EXPECT_FALSE(stored->defaultTone.has_value());
    EXPECT_EQ(fixture.guard.callsOnUIThread.load(), 0);
}

TEST(ModesViewModel, AFailedSaveIsLoggedAndKeepsTheDrafts)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    fixture.selectNewMode();
    model.mode()->setDraftName("Ship log");
    fixture.modeStore->failWrites = true;
    Support::Log::Capture log;
    QSignalSpy announced(&model, &ModesViewModel::changed);
    model.mode()->save();
    fixture.settle();
    EXPECT_TRUE(log.contains("Corvelle: mode save failed (database is locked)")) << testing::PrintToString(log.lines());
    EXPECT_EQ(model.mode()->draftName(), "Ship log");
    EXPECT_TRUE(model.mode()->isDirty());
    EXPECT_GE(announced.count(), 1);
}

TEST(ModesViewModel, NewModesAndCopiesGetUniqueNamesWithoutTheirSourcesApplications)
{
    {
        ModesFixture fixture;
        fixture.selectNewMode();
        fixture.selectNewMode();
        EXPECT_EQ(fixture.userModeNames(), (std::vector<std::string> { "New Mode", "New Mode 2" }));
        EXPECT_EQ(fixture.model->mode()->draftName(), "New Mode 2") << "the new mode is selected";
        EXPECT_EQ(fixture.model->mode()->draftTemplate(), q(AppCore::BuiltinModes::cleanup().template_));
    }
    {
        ModesFixture fixture;
        fixture.modeStore->memory.saveMode(
            Mode("taken", "NEW MODE", "", AppCore::ModeWeight::light, std::nullopt, {}, Mode::Scope::user));
        fixture.guard.armed = false; // the test's own synchronous read, as another part of the program makes
        fixture.catalog->reload();
        fixture.guard.armed = true;
        fixture.selectNewMode();
        EXPECT_EQ(fixture.model->mode()->draftName(), "New Mode 2") << "a name taken in any letter case";
    }
    {
        ModesFixture fixture;
        auto& model = *fixture.model;
        model.select("builtin.email");
        model.mode()->setDraftTemplate("unsaved edit");
        ASSERT_FALSE(fixture.catalog->bundleIDs("builtin.email").empty()) << "Email has suggested applications";
        model.duplicateSelected();
        fixture.settle();
        EXPECT_EQ(model.mode()->draftName(), "Email Copy");
        EXPECT_EQ(model.mode()->draftTemplate(), q(AppCore::BuiltinModes::email().template_)) << "copied as stored";
        EXPECT_EQ(model.mode()->selectedApps()->count(), 0);
        model.select("builtin.email");
        model.duplicateSelected();
        fixture.settle();
        EXPECT_EQ(model.mode()->draftName(), "Email Copy 2");
    }
}

TEST(ModesViewModel, DeletingAModeTakesItsApplicationsAndABuiltInModeIsNeverDeleted)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    fixture.selectNewMode();
    const auto id = model.selectedID();
    QSignalSpy assigned(model.mode(), &ModesModeEditor::appAssigned);
    model.mode()->assignApp("org.gnome.gedit");
    model.mode()->assignApp("Mousepad");
    fixture.settle();
    ASSERT_EQ(assigned.count(), 2);
    EXPECT_EQ(model.mode()->selectedApps()->count(), 2);
    EXPECT_EQ(model.mode()->selectedApps()->valueAt(0, "bundleID"), "Mousepad");
    EXPECT_EQ(model.mode()->bundleIDs(id), (QStringList { "Mousepad", "org.gnome.gedit" }));

    model.deleteSelected();
    fixture.settle();
    EXPECT_EQ(model.selectedID(), "builtin.cleanup");
    EXPECT_TRUE(fixture.catalog->bundleIDs(id.toStdString()).empty());
    EXPECT_FALSE(fixture.catalog->mappings.value().contains("org.gnome.gedit"));
    EXPECT_EQ(fixture.userModeNames(), std::vector<std::string> {});

    model.select("builtin.email");
    model.deleteSelected();
    fixture.settle();
    EXPECT_EQ(model.selectedID(), "builtin.email") << "not even the selection changes";
}

TEST(ModesViewModel, AssigningAnApplicationSaysWhichModeItWasTakenFrom)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    fixture.selectNewMode();
    fixture.guard.armed = false;
    fixture.catalog->map("org.example.Mail", "builtin.email");
    fixture.guard.armed = true;
    QSignalSpy assigned(model.mode(), &ModesModeEditor::appAssigned);
    model.mode()->assignApp("org.example.Mail");
    fixture.settle();
    model.mode()->assignApp("org.example.Mail");
    fixture.settle();
    model.mode()->assignApp(" spaced id ");
    fixture.settle();
    ASSERT_EQ(assigned.count(), 3);
    EXPECT_EQ(assigned.at(0).at(1).toString(), "Email");
    EXPECT_EQ(assigned.at(1).at(1).toString(), "") << "already this mode";
    EXPECT_EQ(assigned.at(2).at(1).toString(), "");
    EXPECT_TRUE(fixture.catalog->mappings.value().contains(" spaced id ")) << "kept exactly as typed";

    QSignalSpy announced(&model, &ModesViewModel::changed);
    model.mode()->removeApp("org.example.Mail");
    fixture.settle();
    EXPECT_GE(announced.count(), 1);
    EXPECT_EQ(model.mode()->bundleIDs(model.selectedID()), QStringList { " spaced id " });
    EXPECT_EQ(fixture.guard.callsOnUIThread.load(), 0);
}

TEST(ModesViewModel, SwitchingFamiliesSelectsEachFamilysDefaultAndWithoutALensStoreStaysOnModes)
{
    {
        ModesFixture fixture(false);
        auto& model = *fixture.model;
        model.select("builtin.email");
        model.switchFamily("lenses");
        EXPECT_EQ(model.family(), "dictation");
        EXPECT_EQ(model.selectedID(), "builtin.email");
        EXPECT_FALSE(model.hasLensStore());
        model.newLens();
        fixture.settle();
        EXPECT_EQ(model.selectedLensID(), "");
    }
    ModesFixture fixture;
    auto& model = *fixture.model;
    fixture.selectNewMode();
    model.switchFamily("lenses");
    EXPECT_EQ(model.family(), "lenses");
    EXPECT_EQ(model.selectedLensID(), "lens_sales");
    EXPECT_EQ(model.selectedID(), "");
    EXPECT_EQ(model.mode()->draftName(), "");
    EXPECT_EQ(model.mode()->draftTemplate(), "");
    EXPECT_EQ(model.lens()->lensDraftName(), q(AppCore::BuiltinCallLenses::sales().name));
    EXPECT_EQ(model.builtinLenses()->valueAt(0, "selected"), true);
    model.switchFamily("dictation");
    EXPECT_EQ(model.selectedID(), "builtin.cleanup") << "not the user mode selected before";
    EXPECT_EQ(model.selectedLensID(), "");
}

TEST(ModesViewModel, ThePlaybookDraftIsCutAtTwelveThousandCharactersWholeClustersOnly)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    struct Case {
        const char* what;
        std::string text;
        std::size_t expectedCount;
        bool atLimit;
        int announcements;
    };
    const std::string thumb = "\U0001F44D\U0001F3FD"; // one character, two code points
    const std::vector<Case> cases {
        { "11,999 characters", repeated("a", 11'999), 11'999, false, 1 },
        { "12,000 characters", repeated("a", 12'000), 12'000, true, 1 },
        { "12,001 characters", repeated("a", 12'001), 12'000, true, 2 },
        { "an emoji with a skin tone at the cut", repeated("a", 11'999) + thumb + thumb, 12'000, true, 2 },
        { "12,001 accented letters", repeated("e\u0301", 12'001), 12'000, true, 2 },
    };
    for (const auto& c : cases) {
        model.lens()->setLensDraftPlaybook("");
        QSignalSpy assigned(model.lens(), &ModesLensEditor::lensDraftPlaybookChanged);
        model.lens()->setLensDraftPlaybook(q(c.text));
        const auto shown = model.lens()->lensDraftPlaybook().toStdString();
        EXPECT_EQ(Support::Text::graphemeCount(shown), c.expectedCount) << c.what;
        EXPECT_EQ(shown, c.text.substr(0, shown.size())) << c.what << ": the start is kept";
        EXPECT_EQ(model.lens()->playbookAtLimit(), c.atLimit) << c.what;
        EXPECT_EQ(assigned.count(), c.announcements) << c.what;
    }
    model.lens()->setLensDraftPlaybook(q(repeated("a", 11'999) + thumb + thumb));
    EXPECT_TRUE(model.lens()->lensDraftPlaybook().endsWith(q(thumb))) << "the emoji at the cut stays whole";
    model.lens()->setLensDraftPlaybook(q(repeated("x", 1234)));
    EXPECT_EQ(model.lens()->playbookCounterText(), "1,234 / 12,000");
    EXPECT_EQ(model.lens()->playbookCounterAccessibleName(), "Playbook length 1234 of 12000 characters");
}

TEST(ModesViewModel, AStoredPlaybookOverTheLimitShowsCutIsDirtyAndSavesCut)
{
    ModesFixture fixture;
    CallLens lens { "L1", "Long one", "Read it.", repeated("b", 12'500), false,
        Support::Date::fromSecondsSince1970(1'700'000'000) };
    fixture.lensStore->memory.saveLens(lens);
    fixture.makeModel(true);
    auto& model = *fixture.model;
    model.selectLens("L1");
    EXPECT_EQ(model.lens()->lensDraftPlaybook().size(), 12'000);
    EXPECT_TRUE(model.lens()->isLensDirty());
    EXPECT_TRUE(model.lens()->canSaveLens());
    model.lens()->saveLens();
    fixture.settle();
    EXPECT_EQ(fixture.lensStore->memory.lenses().back().playbook, repeated("b", 12'000));
    EXPECT_FALSE(model.lens()->isLensDirty());
}

TEST(ModesViewModel, LensCopiesAndNewLensesAreTheUsersOwnAndNeverReadTheDrafts)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    const auto sales = AppCore::BuiltinCallLenses::sales();
    model.switchFamily("lenses");
    model.lens()->setLensDraftInstructions("unsaved");
    EXPECT_FALSE(model.lens()->canSaveLens()) << "a built-in lens is read-only";
    model.duplicateLens();
    fixture.settle();
    EXPECT_EQ(model.lens()->lensDraftName(), q("Copy of " + sales.name));
    EXPECT_EQ(model.lens()->lensDraftInstructions(), q(sales.instructions));
    EXPECT_EQ(model.lens()->lensDraftPlaybook(), q(sales.playbook));
    EXPECT_FALSE(model.lens()->selectedLensIsBuiltin());
    EXPECT_EQ(fixture.userLensNames(), std::vector<std::string> { "Copy of " + sales.name });

    model.newLens();
    fixture.settle();
    const auto first = model.selectedLensID();
    model.newLens();
    fixture.settle();
    EXPECT_NE(model.selectedLensID(), first);
    EXPECT_EQ(fixture.userLensNames(), (std::vector<std::string> { "Copy of " + sales.name, "New lens", "New lens" }));
    EXPECT_EQ(model.userLenses()->valueAt(1, "symbol"), "magnifyingglass");

    model.lens()->setLensDraftName("Pitch review");
    model.lens()->setLensDraftPlaybook("1. Open strong");
    model.lens()->saveLens();
    fixture.settle();
    EXPECT_EQ(model.lens()->selectedLensName(), "Pitch review");
    EXPECT_EQ(fixture.lensStore->memory.lenses().back().playbook, "1. Open strong");

    model.deleteLens();
    fixture.settle();
    EXPECT_EQ(model.selectedLensID(), "lens_sales");
    EXPECT_EQ(fixture.userLensNames().size(), 2u);
    model.deleteLens();
    fixture.settle();
    EXPECT_EQ(fixture.lensStore->memory.lenses().size(), 7u) << "a built-in lens is never deleted";
    EXPECT_EQ(fixture.guard.callsOnUIThread.load(), 0);
}

TEST(ModesViewModel, LensStoreFailuresAreLoggedAndKeepTheSelection)
{
    ModesFixture fixture;
    auto& model = *fixture.model;
    model.switchFamily("lenses");
    model.newLens();
    fixture.settle();
    const auto id = model.selectedLensID();
    fixture.lensStore->failWrites = true;
    Support::Log::Capture log;
    model.newLens();
    fixture.settle();
    model.duplicateLens();
    fixture.settle();
    model.lens()->setLensDraftName("Renamed");
    model.lens()->saveLens();
    fixture.settle();
    EXPECT_TRUE(log.contains("Corvelle: new lens failed (database is locked)"));
    EXPECT_TRUE(log.contains("Corvelle: lens duplicate failed (database is locked)"));
    EXPECT_TRUE(log.contains("Corvelle: lens save failed (database is locked)"));
    EXPECT_EQ(model.selectedLensID(), id);
    EXPECT_EQ(model.lens()->lensDraftName(), "Renamed");

    // A list that cannot be read is no lenses: the selection shows empty drafts.
    fixture.lensStore->failReads = true;
    fixture.lensStore->failWrites = false;
    fixture.makeModel(true);
    fixture.model->selectLens("lens_sales");
    EXPECT_EQ(fixture.model->builtinLenses()->count(), 0);
    EXPECT_EQ(fixture.model->lens()->lensDraftName(), "");
    EXPECT_FALSE(fixture.model->lens()->hasSelectedLens());
}

// Files on disk for the playbook import.
struct PlaybookFiles {
    PlaybookFiles() { std::filesystem::create_directories(folder); }
    ~PlaybookFiles() { std::filesystem::remove_all(folder); }
    QUrl write(const std::string& name, const std::string& bytes) const
    {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
    std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("corvelle-playbooks-" + std::to_string(::getpid()) + "-"
            + testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST(ModesViewModel, ImportingAPlaybookReadsTextFilesOnlyAndLeavesTheDraftForAnythingElse)
{
    PlaybookFiles files;
    const std::string french
        = "Étape un : saluer le client, présenter l'équipe et vérifier l'ordre du jour. Étape deux : écouter ses "
          "priorités, reformuler ce qu'il a dit et noter les échéances. Étape trois : conclure.";
    std::string latin1;
    for (const auto codePoint : Support::Text::codePoints(french))
        latin1.push_back(static_cast<char>(codePoint));
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7919 + 13) % 256));
    const auto fifo = files.folder / "pipe.md";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string thumb = "\U0001F44D\U0001F3FD";

    struct Case {
        const char* what;
        QUrl url;
        std::optional<std::string> draft; // none: unchanged
    };
    const std::vector<Case> cases {
        { "a UTF-8 file", files.write("steps.md", "1. Greet\n2. Listen — then ask\n"), "1. Greet\n2. Listen — then ask\n" },
        { "a UTF-8 file with a byte order mark", files.write("bom.txt", "\xEF\xBB\xBFHello"), "Hello" },
        { "a Latin-1 file", files.write("latin1.txt", latin1), french },
        { "binary data", files.write("image.png", binary), std::nullopt },
        { "a named pipe", QUrl::fromLocalFile(QString::fromStdString(fifo.string())), std::nullopt },
        { "a folder", QUrl::fromLocalFile(QString::fromStdString(files.folder.string())), std::nullopt },
        { "a missing file", QUrl::fromLocalFile(QString::fromStdString((files.folder / "gone.md").string())),
            std::nullopt },
        { "a web address", QUrl("https://example.com/playbook.md"), std::nullopt },
        { "a 3 MiB file", files.write("big.txt", repeated("abcdefgh", 3 * 1024 * 1024 / 8)),
            repeated("abcdefgh", 1500) },
        { "an emoji over the cut", files.write("emoji.txt", repeated("a", 11'999) + thumb + thumb),
            repeated("a", 11'999) + thumb },
    };
    for (const auto& c : cases) {
        ModesFixture fixture;
        auto& model = *fixture.model;
        model.lens()->setLensDraftPlaybook("before");
        QSignalSpy imported(model.lens(), &ModesLensEditor::playbookImported);
        model.lens()->importPlaybook(c.url);
        fixture.settle();
        ASSERT_EQ(imported.count(), 1) << c.what;
        EXPECT_EQ(model.lens()->lensDraftPlaybook().toStdString(), c.draft.value_or("before")) << c.what;
        EXPECT_EQ(imported.at(0).at(0).toBool(), c.draft.has_value()) << c.what;
    }
}

} // namespace ModesViewModelTests
