#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "CorvelleApp/Hub/DesktopAppInfoResolver.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using CorvelleApp::DesktopAppInfoResolver;
using CorvelleUI::ResolvedApp;
namespace fs = std::filesystem;

// Scratch desktop entries, and a resolver over them that counts how often it needed them.
struct ResolverFixture {
    ResolverFixture()
    {
        fs::create_directories(scratch.path() / "applications");
        entry("org.gnome.gedit", "[Desktop Entry]\nName=Text Editor\nIcon=org.gnome.gedit\n");
        entry("notes", "[Desktop Entry]\nName=Notes.app\nIcon=/opt/notes/notes.png\n");
        entry("dotapp", "[Desktop Entry]\nName=.app\n");
        entry("twice", "[Desktop Entry]\nName=My.app Tools.app\n");
        entry("xterm", "[Desktop Entry]\nName=XTerm\nStartupWMClass=XTerm\nExec=xterm\n");
        entry("Zoom", "[Desktop Entry]\nName=Zoom Workplace\nIcon=Zoom\nStartupWMClass=zoom\n");
        entries.emplace(Platform::DesktopEntries::Sources {
            { scratch.path() / "applications" }, {}, [](pid_t) { return Platform::DesktopEntries::Process {}; } });
    }

    void entry(const std::string& id, const std::string& body)
    {
        std::ofstream(scratch.path() / "applications" / (id + ".desktop")) << body;
    }

    TestSupport::ScratchFolder scratch { "app-info" };
    std::optional<Platform::DesktopEntries> entries;
    int lookups = 0;
    DesktopAppInfoResolver resolver { [this]() -> const Platform::DesktopEntries& {
        ++lookups;
        return *entries;
    } };
};

TEST(DesktopAppInfoResolver, NamesInstalledApplicationsByTheirEntryAndOthersByTheFallback)
{
    ResolverFixture fixture;
    struct Case {
        std::optional<std::string> identifier;
        ResolvedApp expected;
    };
    const std::vector<Case> cases {
        { "org.gnome.gedit", { "Text Editor", "image://appicon/org.gnome.gedit" } },
        // ".app" goes wherever it stands; nothing left gives the fallback name.
        { "notes", { "Notes", "image://appicon/notes" } },
        { "twice", { "My Tools", std::nullopt } },
        { "dotapp", { "Dotapp", std::nullopt } },
        // A window's class finds its entry too.
        { "XTerm", { "XTerm", std::nullopt } },
        { "com.example.fooBar", { "FooBar", std::nullopt } },
        // A known application recorded under another of its identifiers finds its entry here,
        // and without an entry shows its own name, never a piece of the identifier.
        { "us.zoom.xos", { "Zoom Workplace", "image://appicon/us.zoom.xos" } },
        { "com.tinyspeck.slackmacgap", { "Slack", std::nullopt } },
        { "", { "Unknown app", std::nullopt } },
        { std::nullopt, { "Unknown app", std::nullopt } },
        // The identifier is one path segment of the icon's address.
        { "Org.Gnome.Gedit", { "Text Editor", "image://appicon/Org.Gnome.Gedit" } },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(fixture.resolver.resolve(entry.identifier), entry.expected) << entry.identifier.value_or("(none)");
}

TEST(DesktopAppInfoResolver, KeepsEveryAnswerForItsExactIdentifierAndNeverTheAbsentOne)
{
    ResolverFixture fixture;
    fixture.resolver.resolve(std::nullopt);
    EXPECT_TRUE(fixture.resolver.cache().empty());
    EXPECT_EQ(fixture.lookups, 0);

    EXPECT_EQ(fixture.resolver.resolve("").name, "Unknown app");
    EXPECT_EQ(fixture.resolver.cache().count(""), 1U);
    const auto missing = fixture.resolver.resolve("com.example.later");
    EXPECT_EQ(missing, (ResolvedApp { "Later", std::nullopt }));
    const auto lookups = fixture.lookups;

    // Installed afterwards: the kept answer stands for the life of the resolver.
    fixture.entry("com.example.later", "[Desktop Entry]\nName=Later\nIcon=later\n");
    fixture.entries.emplace(Platform::DesktopEntries::Sources {
        { fixture.scratch.path() / "applications" }, {}, [](pid_t) { return Platform::DesktopEntries::Process {}; } });
    EXPECT_EQ(fixture.resolver.resolve("com.example.later"), missing);
    EXPECT_EQ(fixture.resolver.resolve(""), (ResolvedApp { "Unknown app", std::nullopt }));
    EXPECT_EQ(fixture.lookups, lookups);
    // Exactly as asked: another spelling is its own lookup.
    fixture.resolver.resolve(" com.example.later");
    EXPECT_EQ(fixture.lookups, lookups + 1);
    EXPECT_EQ(fixture.resolver.cache().size(), 3U);
}

} // namespace
