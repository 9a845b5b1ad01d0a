// The ghost's menu on fakes: its entries, their order and marks, the entries the application
// adds above Quit, what each entry carries and does, and the provider the character asks.
#include "CorvelleApp/GhostMenu/GhostMenu.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/GhostFixture.h"
#include "CorvelleApp/Companion/Companion.h"
#include "CorvelleApp/GhostMenu/GhostMenuArea.h"
#include "CorvelleApp/GhostMenu/GhostMenuWidget.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "CorvelleApp/Companion/StatusIcon.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Platform/QtQuickMenu.h"
#include "Store/MemoryModeStore.h"
#include "Store/ModeCatalog.h"
#include "Support/Executor.h"
#include "CorvelleApp/TestApplication.h"

using CorvelleApp::GhostMenu;
using CorvelleApp::PreviewMove;

namespace {

// One word per entry: its title, "---" for a separator, then "[x]" checked, "[-]" the mixed
// mark, "(off)" disabled, "+icon" with a symbol.
std::vector<std::string> entries(const QMenu& menu)
{
    std::vector<std::string> words;
    for (const auto* action : menu.actions()) {
        if (action->isSeparator()) {
            words.emplace_back("---");
            continue;
        }
        std::string word = action->text().toStdString();
        if (action->isChecked()) {
            word += " [x]";
        } else if (action->property(CorvelleApp::GhostMenuWidget::mixedMarkProperty).toBool()) {
            word += " [-]";
        }
        if (!action->isEnabled()) {
            word += " (off)";
        }
        if (!action->icon().isNull()) {
            word += " +icon";
        }
        words.push_back(word);
    }
    return words;
}

QAction* entry(const QMenu& menu, const QString& title)
{
    for (auto* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

class GhostMenuTest : public ::testing::Test {
protected:
    GhostMenuTest() { catalog->map("org.gnome.TextEditor", "builtin.doc"); }
    ~GhostMenuTest() override { menu_.reset(); }

    // The menu with every closure the application gives today, and the calls they received.
    GhostMenu::Collaborators wired()
    {
        return {
            .catalog = catalog,
            .frontmost = frontmost,
            .ghostName = [] { return std::string("Pip & Co"); },
            .previewMovesArmed = [this] { return armed; },
            .onPreviewMove = [this](PreviewMove move) { moves.push_back(move); },
            .shareVisible = [this] { return visible; },
            .onToggleShareVisibility = [this] { ++shareToggles; },
            .lastDictation = [this] { return last; },
            .recoveryPasteboard =
                [this](const std::string& text) {
                    pasted.push_back(text);
                    return pasteWorks;
                },
            .onLastDictationCopied = [this](bool ok, const std::string& text) { copies.emplace_back(ok, text); },
            .quit = [this] { ++quits; },
        };
    }
    QMenu& build(GhostMenu::Collaborators collaborators)
    {
        ghost_ = GhostMenu::create(std::move(collaborators));
        menu_ = ghost_->buildMenu();
        return *menu_;
    }

    CorvelleAppTests::TestApplication application_ { "offscreen" };
    std::shared_ptr<Store::MemoryModeStore> store = std::make_shared<Store::MemoryModeStore>();
    std::shared_ptr<Store::ModeCatalog> catalog = std::make_shared<Store::ModeCatalog>(store);
    std::shared_ptr<DictationCore::MockFrontmostProvider> frontmost
        = std::make_shared<DictationCore::MockFrontmostProvider>("org.gnome.TextEditor");
    bool armed = false;
    bool visible = true;
    bool pasteWorks = true;
    std::optional<std::string> last = "send the numbers";
    std::vector<PreviewMove> moves;
    std::vector<std::string> pasted;
    std::vector<std::pair<bool, std::string>> copies;
    int shareToggles = 0;
    int quits = 0;
    std::shared_ptr<GhostMenu> ghost_;
    std::unique_ptr<QMenu> menu_;
};

} // namespace

TEST_F(GhostMenuTest, ListsTheEntriesInOrderWithTheirMarksAndLeavesEntriesWithoutAClosureDisabled)
{
    catalog->create("Standup", "Summarise.", AppCore::ModeWeight::heavy, std::nullopt);
    catalog->create("R&D notes", "Tidy.", AppCore::ModeWeight::light, std::nullopt);
    const auto& menu = build(wired());
    EXPECT_EQ(entries(menu),
        (std::vector<std::string> { "Talk to Pip && Co (off)", "---", "MODE (off)", "Auto — match the app [x]",
            "Verbatim +icon", "Clean-up +icon", "Email +icon", "Slack / Message +icon", "Commit message +icon",
            "Prompt for AI +icon", "Doc / PRD [-] +icon", "Meeting summary +icon", "---", "R&&D notes", "Standup",
            "---", "Open voxlet (off)", "Modes… (off)", "Record call (off)", "---", "Copy last dictation",
            "Visible in screen sharing [x]", "Quit voxlet" }));
    // Each mode carries its id; a heavy mode its tool tip; Quit its key.
    EXPECT_EQ(entry(menu, "Email")->data().toString(), "builtin.email");
    EXPECT_EQ(entry(menu, "Standup")->toolTip(), "Takes a beat — rebuilds your whole thought");
    EXPECT_EQ(entry(menu, "Quit voxlet")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(entry(menu, "Copy last dictation")->data().toString(), "send the numbers");
}

TEST_F(GhostMenuTest, APinnedModeIsCheckedAndNothingShowsTheMixedMark)
{
    catalog->sessionOverrideID.set("builtin.email");
    const auto& menu = build(wired());
    EXPECT_FALSE(entry(menu, "Auto — match the app")->isChecked());
    EXPECT_TRUE(entry(menu, "Email")->isChecked());
    for (const auto* action : menu.actions()) {
        EXPECT_FALSE(action->property(CorvelleApp::GhostMenuWidget::mixedMarkProperty).toBool())
            << action->text().toStdString();
    }
}

TEST_F(GhostMenuTest, PutsTheExtraEntriesAboveQuitOnlyWhenTheyApply)
{
    struct Case {
        const char* name;
        std::optional<std::string> last;
        bool armed;
        bool visible;
        std::vector<std::string> tail;
    };
    const std::vector<Case> cases {
        { "all three", "words", true, false,
            { "---", "Copy last dictation", "Visible in screen sharing", "Preview moves", "Quit voxlet" } },
        // Before the first take, a greyed line says there is nothing to copy yet.
        { "no last dictation", std::nullopt, false, true,
            { "---", "Nothing to copy yet (off)", "Visible in screen sharing [x]", "Quit voxlet" } },
        { "an empty last dictation", "", true, true,
            { "---", "Nothing to copy yet (off)", "Visible in screen sharing [x]", "Preview moves", "Quit voxlet" } },
    };
    for (const auto& c : cases) {
        last = c.last;
        armed = c.armed;
        visible = c.visible;
        const auto words = entries(build(wired()));
        EXPECT_EQ(std::vector<std::string>(words.end() - static_cast<long>(c.tail.size()), words.end()), c.tail)
            << c.name;
    }
}

TEST_F(GhostMenuTest, ThePreviewSubmenuCarriesEachMoveInItsThreeGroups)
{
    armed = true;
    const auto& menu = build(wired());
    auto* preview = entry(menu, "Preview moves");
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->menu(), nullptr);
    EXPECT_EQ(entries(*preview->menu()),
        (std::vector<std::string> { "Wave", "Stretch", "Sigh", "Yawn", "Happy wake", "BIG happy wake", "Deliver pop",
            "---", "Listening (6s)", "Thinking (6s)", "Nap (6s)", "Sleep (6s)", "Muted ears (6s)", "---",
            "Pending glow (60s)" }));
    std::vector<std::string> raw;
    for (const auto* action : preview->menu()->actions()) {
        if (!action->isSeparator()) {
            raw.push_back(action->data().toString().toStdString());
        }
    }
    std::vector<std::string> expected;
    for (const auto move : CorvelleApp::allPreviewMoves) {
        expected.push_back(toString(move));
    }
    EXPECT_EQ(raw, expected);
    entry(*preview->menu(), "BIG happy wake")->trigger();
    entry(*preview->menu(), "Pending glow (60s)")->trigger();
    EXPECT_EQ(moves, (std::vector<PreviewMove> { PreviewMove::bigHappyWake, PreviewMove::pendingGlow }));
}

TEST_F(GhostMenuTest, EachEntryDoesItsActionAndAnEntryWithWrongDataDoesNothing)
{
    auto& menu = build(wired());
    entry(menu, "Email")->trigger();
    EXPECT_EQ(catalog->sessionOverrideID.value(), "builtin.email");
    entry(menu, "Auto — match the app")->trigger();
    EXPECT_EQ(catalog->sessionOverrideID.value(), std::nullopt);

    // A mode entry without a string pins nothing and clears a pin.
    catalog->sessionOverrideID.set("builtin.doc");
    QAction stray;
    stray.setData(42);
    ghost_->pickMode(stray);
    EXPECT_EQ(catalog->sessionOverrideID.value(), std::nullopt);

    entry(menu, "Copy last dictation")->trigger();
    EXPECT_EQ(pasted, (std::vector<std::string> { "send the numbers" }));
    EXPECT_EQ(copies, (std::vector<std::pair<bool, std::string>> { { true, "send the numbers" } }));
    ghost_->copyLastDictation(stray);
    EXPECT_EQ(pasted.size(), 1U) << "a copy entry without text copies nothing";

    for (const QVariant data :
        { QVariant(QStringLiteral("moonwalk")), QVariant(QStringLiteral("Wave")), QVariant(7) }) {
        QAction move;
        move.setData(data);
        ghost_->firePreviewMove(move);
    }
    EXPECT_TRUE(moves.empty()) << "only the thirteen raw values, as written, play a move";

    entry(menu, "Visible in screen sharing")->trigger();
    EXPECT_EQ(shareToggles, 1);
    entry(menu, "Quit voxlet")->trigger();
    EXPECT_EQ(quits, 1);

    // Once the GhostMenu is gone, an open menu's entries do nothing.
    ghost_.reset();
    entry(menu, "Quit voxlet")->trigger();
    entry(menu, "Verbatim")->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(catalog->sessionOverrideID.value(), std::nullopt);
}

TEST_F(GhostMenuTest, TheAreaOpensTheRecoveryPanelForAFailedCopyAndGreysTheSharingChoiceThisDesktopCannotApply)
{
    CharacterKit::Testing::GhostFixture ghost;
    std::set<std::string> flags;
    auto share
        = std::make_shared<CorvelleUI::ShareVisibilityModel>([&](const char* key) { return flags.count(key) > 0; },
            [&](const char* key, bool set) {
                if (set) {
                    flags.insert(key);
                } else {
                    flags.erase(key);
                }
            },
            nullptr);
    std::vector<std::string> recovered;
    std::vector<std::pair<std::string, std::string>> notices;
    pasteWorks = false;
    auto area = std::make_unique<CorvelleApp::GhostMenuArea>(CorvelleApp::GhostMenuArea::Dependencies {
        .character = ghost.controller,
        .catalog = catalog,
        .frontmost = frontmost,
        .ghostName = [] { return std::string("Zib"); },
        .shareVisibility = share,
        .lastDictation = [this] { return last; },
        .recoveryPasteboard = [this](const std::string&) { return pasteWorks; },
        .showRecovery = [&](const std::string& text) { recovered.push_back(text); },
        .showNotice = [&](const std::string& text, const std::string& symbol,
                          std::function<void()>) { notices.emplace_back(text, symbol); },
        .quit = [this] { ++quits; },
    });
    ASSERT_TRUE(ghost.controller->quickMenuProvider);
    auto quick = std::dynamic_pointer_cast<Platform::QtQuickMenu>(ghost.controller->quickMenuProvider());
    ASSERT_NE(quick, nullptr);
    QMenu& menu = quick->menu();
    EXPECT_EQ(entry(menu, "Talk to Zib")->isEnabled(), false);

    entry(menu, "Copy last dictation")->trigger();
    EXPECT_EQ(recovered, (std::vector<std::string> { "send the numbers" }));
    EXPECT_TRUE(notices.empty()) << "a failed copy says so in the recovery panel alone";
    pasteWorks = true;
    entry(menu, "Copy last dictation")->trigger();
    EXPECT_EQ(recovered.size(), 1U) << "a copy that went through opens nothing";
    using Notices = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(notices, (Notices { { CorvelleApp::GhostMenuArea::copiedNotice, "doc.on.clipboard" } }))
        << "a copy that went through says so";
    // With no take yet, the menu says, greyed, that there is nothing to copy.
    last.reset();
    auto bare = std::dynamic_pointer_cast<Platform::QtQuickMenu>(ghost.controller->quickMenuProvider());
    EXPECT_EQ(entry(bare->menu(), "Copy last dictation"), nullptr);
    ASSERT_NE(entry(bare->menu(), "Nothing to copy yet"), nullptr);
    EXPECT_FALSE(entry(bare->menu(), "Nothing to copy yet")->isEnabled());
    last = "send the numbers";

    // This desktop cannot leave windows out of a share: the entry shows the stored choice,
    // greyed, with the reason, and flips nothing.
    const auto sharing = entry(menu, "Visible in screen sharing");
    EXPECT_TRUE(sharing->isChecked());
    EXPECT_FALSE(sharing->isEnabled());
    EXPECT_EQ(sharing->toolTip().toStdString(), CorvelleUI::ShareVisibility::unavailableReason);
    sharing->trigger();
    EXPECT_TRUE(flags.empty());
    share->setHidden(true);
    auto again = std::dynamic_pointer_cast<Platform::QtQuickMenu>(ghost.controller->quickMenuProvider());
    EXPECT_FALSE(entry(again->menu(), "Visible in screen sharing")->isChecked()) << "the choice made in Settings";

    // Without the area the provider still answers, with an empty menu.
    quick.reset();
    again.reset();
    area.reset();
    auto empty = std::dynamic_pointer_cast<Platform::QtQuickMenu>(ghost.controller->quickMenuProvider());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->menu().actions().isEmpty());
}

// The area hands the menu the call road's three hooks: the entry names the call application in
// front, reads "Stop recording" while a call records (the channel's entry gone), and toggles.
TEST_F(GhostMenuTest, TheAreasCallEntryNamesTheCallInFrontAndTogglesTheRecording)
{
    CharacterKit::Testing::GhostFixture ghost;
    bool recording = false;
    std::optional<std::string> inFront;
    int toggles = 0;
    const auto area = std::make_unique<CorvelleApp::GhostMenuArea>(CorvelleApp::GhostMenuArea::Dependencies {
        .character = ghost.controller,
        .catalog = catalog,
        .frontmost = frontmost,
        .isRecordingCall = [&] { return recording; },
        .toggleCall = [&] { ++toggles; },
        .callAppName = [&] { return inFront; },
        .hasChannels = [] { return true; },
        .recordForChannel = [] {},
    });
    struct Case {
        bool recording;
        std::optional<std::string> inFront;
        const char* entry;
        bool channelEntry;
    };
    for (const auto& one : { Case { false, std::nullopt, "Record call", true },
             Case { false, std::string("Zoom"), "Record Zoom call", true },
             Case { true, std::string("Zoom"), "Stop recording", false },
             Case { true, std::nullopt, "Stop recording", false } }) {
        SCOPED_TRACE(one.entry);
        recording = one.recording;
        inFront = one.inFront;
        auto quick = std::dynamic_pointer_cast<Platform::QtQuickMenu>(ghost.controller->quickMenuProvider());
        ASSERT_NE(quick, nullptr);
        QAction* call = entry(quick->menu(), QString::fromUtf8(one.entry));
        ASSERT_NE(call, nullptr);
        EXPECT_TRUE(call->isEnabled());
        EXPECT_EQ(entry(quick->menu(), QStringLiteral("Record for #channel…")) != nullptr, one.channelEntry);
        const int before = toggles;
        call->trigger();
        EXPECT_EQ(toggles, before + 1);
    }
}

namespace {
// The status icon's menu needs the same application object.
class StatusIconMenu : public GhostMenuTest { };
} // namespace

TEST_F(StatusIconMenu, OffersAboutWithTheNameAndVersionAboveQuit)
{
    int quits = 0;
    CorvelleApp::StatusIcon icon([&] { ++quits; });
    EXPECT_EQ(entries(icon.menu()), (std::vector<std::string> { "About voxlet", "---", "Quit voxlet" }));
    icon.setAccountActions({ .signInWithGoogle = [] {}, .createAccount = [] {}, .signOut = [] {} });
    icon.showAccount(std::nullopt);
    EXPECT_EQ(entries(icon.menu()),
        (std::vector<std::string> {
            "About voxlet", "---", "Sign in with Google…", "Create account…", "---", "Quit voxlet" }));

    entry(icon.menu(), "About voxlet")->trigger();
    auto* box = qobject_cast<QMessageBox*>(CorvelleApp::StatusIcon::showAbout());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "About voxlet");
    EXPECT_EQ(box->text(), QStringLiteral("voxlet\nVersion ") + QStringLiteral(CORVELLE_PROJECT_VERSION));
    EXPECT_EQ(CorvelleApp::StatusIcon::showAbout(), box) << "one box at a time";
    // A box of its own with a close button and nothing to minimise or maximise, and room
    // around what it holds.
    const Qt::WindowFlags flags = box->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    ASSERT_NE(box->layout(), nullptr);
    const QMargins margins = box->layout()->contentsMargins();
    EXPECT_GE(std::min({ margins.left(), margins.top(), margins.right(), margins.bottom() }), 16);
    box->close();

    entry(icon.menu(), "Quit voxlet")->trigger();
    EXPECT_EQ(quits, 1);
}

// The tooltip names the product as the menus do, and reads the state line as the rest of the
// sentence; a word in capitals keeps them.
TEST_F(StatusIconMenu, ItsTooltipNamesTheProductAsTheMenusDo)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "", "voxlet" },
        { "Hold right Super to dictate", "voxlet — hold right Super to dictate" },
        { "Hold right Alt to dictate", "voxlet — hold right Alt to dictate" },
        { "Listening (Email)", "voxlet — listening (Email)" },
        { "Ready", "voxlet — ready" },
        { "OK", "voxlet — OK" },
        { "Recording 1:05", "voxlet — recording 1:05" },
    };
    CorvelleApp::StatusIcon icon([] {});
    EXPECT_EQ(icon.toolTip().toStdString(), "voxlet");
    for (const auto& [status, expected] : cases) {
        EXPECT_EQ(CorvelleApp::StatusIcon::toolTipFor(status).toStdString(), expected);
        icon.setStatus(status);
        EXPECT_EQ(icon.toolTip().toStdString(), expected);
    }
}

// The icon is made after the launch: what the companion was told before then is on it once shown.
TEST_F(StatusIconMenu, ShownLateItHasTheLatestAccountEntriesAndTheirActions)
{
    CharacterKit::Testing::GhostFixture ghost;
    auto companion = CorvelleApp::Companion::create({
        .character = ghost.controller,
        .timers = ghost.timers,
        .mainQueue = ghost.queue,
        .executor = std::make_shared<Support::InlineExecutor>(),
    });
    int signIns = 0;
    companion->setStatus("Ready");
    companion->setAccountActions({ .signInWithGoogle = [&] { ++signIns; }, .createAccount = [] {}, .signOut = [] {} });
    companion->showAccount(std::nullopt);
    companion->showAccount(std::string("ada@example.com"));

    auto icon = std::make_unique<CorvelleApp::StatusIcon>([] {});
    QMenu& menu = icon->menu();
    companion->showStatusIcon(std::move(icon));
    EXPECT_EQ(entries(menu),
        (std::vector<std::string> { "About voxlet", "---", "ada@example.com (off)", "Sign out", "---", "Quit voxlet" }));

    companion->showAccount(std::nullopt);
    EXPECT_EQ(entries(menu),
        (std::vector<std::string> {
            "About voxlet", "---", "Sign in with Google…", "Create account…", "---", "Quit voxlet" }));
    entry(menu, "Sign in with Google…")->trigger();
    EXPECT_EQ(signIns, 1);
}
