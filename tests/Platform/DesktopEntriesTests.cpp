#include "Platform/DesktopEntries.h"
#include "TestSupport/ScratchFolder.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>

namespace PlatformTests {
namespace {

using Platform::DesktopEntries;
namespace fs = std::filesystem;

// A scratch folder with two folders of desktop entries (the user's first), a folder of programs
// and a table of pretend processes.
class DesktopEntriesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = scratch_.path();
        fs::create_directories(root_ / "user");
        fs::create_directories(root_ / "system");
        fs::create_directories(root_ / "bin");
    }

    void entry(const std::string& folder, const std::string& id, const std::string& body)
    {
        std::ofstream(root_ / folder / (id + ".desktop")) << body;
    }
    fs::path program(const std::string& name)
    {
        const auto path = root_ / "bin" / name;
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }
    void link(const std::string& name, const std::string& target) { fs::create_symlink(target, root_ / "bin" / name); }

    DesktopEntries entries()
    {
        return DesktopEntries({ { root_ / "user", root_ / "system" }, { root_ / "bin" }, [this](pid_t pid) {
                                   ++processReads_;
                                   const auto found = processes_.find(pid);
                                   return found != processes_.end() ? found->second : DesktopEntries::Process {};
                               } });
    }

    // The id of the entry a window resolves to, or "(class)" when none does.
    std::string windowIdentifier(const DesktopEntries& entries, const std::string& windowClass,
        std::optional<pid_t> pid, const std::string& instance = "")
    {
        const auto* found = entries.forWindow(windowClass, instance, pid);
        return found != nullptr ? found->id : "(class)";
    }

    TestSupport::ScratchFolder scratch_ { "desktop-entries" };
    fs::path root_;
    std::map<pid_t, DesktopEntries::Process> processes_;
    int processReads_ = 0;
};

TEST_F(DesktopEntriesFixture, TwoEntriesClaimingOneWindowClassAreToldApartByTheProgramTheWindowsProcessRuns)
{
    // emacs is a link to the build that is installed, as the alternatives system makes it.
    const auto emacsGtk = program("emacs-gtk");
    link("emacs", "emacs-gtk");
    program("emacsclient");
    entry("system", "emacs",
        "[Desktop Entry]\nName=Emacs\nExec=emacs %F\nStartupWMClass=Emacs\n"
        "[Desktop Action new-window]\nExec=emacsclient --create-frame\n");
    entry("system", "emacsclient",
        "[Desktop Entry]\nName=Emacs (Client)\nExec=sh -c \"exec emacsclient --alternate-editor= --reuse-frame\"\n"
        "TryExec=emacsclient\nStartupWMClass=Emacs\n");
    processes_[10] = { emacsGtk, "emacs-gtk" }; // the process runs the link's target
    processes_[11] = { "/elsewhere/emacs", "emacs" }; // by base name
    processes_[12] = { "/usr/libexec/other", "emacsclient" }; // argv[0] names the client
    processes_[13] = { "/usr/bin/unrelated", "unrelated" }; // neither entry's program
    processes_[14] = { {}, (root_ / "bin" / "emacs").string() }; // argv[0] a path to the link
    const auto table = entries();

    const std::vector<std::pair<std::optional<pid_t>, std::string>> cases {
        { 10, "emacs" },
        { 11, "emacs" },
        { 12, "emacsclient" },
        { 13, "(class)" },
        { 14, "emacs" },
        { 99, "(class)" }, // the process has gone: nothing to read
        { std::nullopt, "(class)" },
    };
    for (const auto& [pid, expected] : cases) {
        EXPECT_EQ(windowIdentifier(table, "Emacs", pid), expected) << (pid ? std::to_string(*pid) : "no pid");
    }
    // The class decides even when the instance names an entry: "emacs" is the ambiguous class.
    EXPECT_EQ(windowIdentifier(table, "Emacs", 13, "emacs"), "(class)");
}

TEST_F(DesktopEntriesFixture, AWindowClassClaimedOnceOrNamingAnEntryFindsItWithoutReadingTheProcess)
{
    entry("system", "debian-xterm", "[Desktop Entry]\nName=XTerm\nExec=xterm\nStartupWMClass=XTerm\n");
    entry("system", "debian-uxterm", "[Desktop Entry]\nName=UXTerm\nExec=uxterm\nStartupWMClass=UXTerm\n");
    entry("system", "xfce4-terminal", "[Desktop Entry]\nName=Xfce Terminal\nExec=xfce4-terminal\n");
    entry("system", "org.kde.konsole", "[Desktop Entry]\nName=Konsole\nExec=konsole\nStartupWMClass=konsole\n");
    const auto table = entries();

    const std::vector<std::tuple<std::string, std::string, std::string>> cases {
        { "XTerm", "xterm", "debian-xterm" },
        { "UXTerm", "xterm", "debian-uxterm" },
        { "xterm", "", "debian-xterm" }, // case does not matter
        { "Xfce4-terminal", "xfce4-terminal", "xfce4-terminal" }, // by file name
        { "konsole", "konsole", "org.kde.konsole" },
        { "Unknown", "xfce4-terminal", "xfce4-terminal" }, // the instance when the class names nothing
        { "Unknown", "unknown", "(class)" },
    };
    for (const auto& [windowClass, instance, expected] : cases) {
        EXPECT_EQ(windowIdentifier(table, windowClass, 5, instance), expected) << windowClass;
    }
    EXPECT_EQ(processReads_, 0);
    EXPECT_EQ(table.forId("DEBIAN-XTERM")->name, "XTerm");
}

TEST_F(DesktopEntriesFixture, TheUsersEntryHidesTheSystemsOfTheSameIdAndAHiddenOneHidesIt)
{
    entry("user", "emacs", "[Desktop Entry]\nName=My Emacs\nExec=emacs\nStartupWMClass=Emacs\n");
    entry("system", "emacs", "[Desktop Entry]\nName=Emacs\nExec=emacs\nStartupWMClass=Emacs\n");
    entry("user", "gone", "[Desktop Entry]\nName=Gone\nHidden=true\n");
    entry("system", "gone", "[Desktop Entry]\nName=Gone\nExec=gone\nStartupWMClass=Gone\n");
    const auto table = entries();

    // One entry of the id, so one claimant of the class: no process needs reading.
    ASSERT_NE(table.forWindow("Emacs", "", 1), nullptr);
    EXPECT_EQ(table.forWindow("Emacs", "", 1)->name, "My Emacs");
    EXPECT_EQ(processReads_, 0);
    EXPECT_EQ(table.forId("gone"), nullptr);
    EXPECT_EQ(table.forWindow("Gone", "gone", 1), nullptr);
}

TEST_F(DesktopEntriesFixture, KeepsTheMainGroupsIconAsWrittenAndNoneWhereItHasNone)
{
    entry("user", "themed",
        "[Desktop Entry]\nName=Themed\nIcon[de]=anders\nIcon=accessories-text-editor\n"
        "[Desktop Action new]\nIcon=document-new\n");
    entry("user", "file", "[Desktop Entry]\nName=File\nIcon=/opt/file/icon\\sfile.png\n");
    entry("user", "plain", "[Desktop Action go]\nIcon=elsewhere\n[Desktop Entry]\nName=Plain\n");
    const auto table = entries();
    ASSERT_NE(table.forId("themed"), nullptr);
    EXPECT_EQ(table.forId("themed")->icon, "accessories-text-editor");
    EXPECT_EQ(table.forId("file")->icon, "/opt/file/icon file.png");
    EXPECT_EQ(table.forId("plain")->icon, "");
}

TEST_F(DesktopEntriesFixture, ReadsTheProgramOfAnExecLineThroughQuotesEscapesAndEnv)
{
    const auto spaced = program("my editor");
    program("tool");
    entry("system", "quoted", "[Desktop Entry]\nExec=\"" + spaced.string() + "\" --new %U\nStartupWMClass=Shared\n");
    // The file says odd\\"name: the value's escape leaves one backslash, which inside the quotes
    // takes the quote after it as it is.
    entry("system", "escaped", "[Desktop Entry]\nExec=\"/opt/x/odd\\\\\"name\"\nStartupWMClass=Shared\n");
    entry("system", "withenv", "[Desktop Entry]\nExec=env GDK_BACKEND=x11 -u FOO tool --flag\nStartupWMClass=Shared\n");
    processes_[1] = { spaced, "" };
    processes_[2] = { "/opt/x/odd\"name", "" };
    processes_[3] = { root_ / "bin" / "tool", "" };
    processes_[4] = { "/usr/bin/env", "env" };
    const auto table = entries();

    EXPECT_EQ(windowIdentifier(table, "Shared", 1), "quoted");
    EXPECT_EQ(windowIdentifier(table, "Shared", 2), "escaped");
    EXPECT_EQ(windowIdentifier(table, "Shared", 3), "withenv");
    EXPECT_EQ(windowIdentifier(table, "Shared", 4), "(class)");
}

TEST(DesktopEntries, ReadsTheExecutableAndFirstArgumentOfARunningProcess)
{
    const auto self = DesktopEntries::readProcess(::getpid());
    EXPECT_EQ(self.executable, fs::canonical("/proc/self/exe"));
    EXPECT_FALSE(self.argument0.empty());
    EXPECT_EQ(fs::path(self.argument0).filename(), self.executable.filename());

    // A process id that no process has.
    const auto none = DesktopEntries::readProcess(0x3fffffff);
    EXPECT_TRUE(none.executable.empty());
    EXPECT_TRUE(none.argument0.empty());
}

} // namespace
} // namespace PlatformTests
