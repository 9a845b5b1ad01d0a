#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Hub/AppInfoResolving.h"

namespace {

using CorvelleUI::MockAppInfoResolver;
using CorvelleUI::ResolvedApp;
namespace AppInfoResolver = CorvelleUI::AppInfoResolver;

TEST(AppInfoResolver, NamesAnApplicationByTheLastPieceOfItsIdentifierWithItsFirstCharacterUpperCased)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases {
        { std::nullopt, "Unknown app" },
        { "", "Unknown app" },
        { "...", "Unknown app" },
        { "com.example.notes", "Notes" },
        { "com.tinyspeck.slackmacgap", "Slackmacgap" },
        { "com.example.app.", "App" },
        { "org..gnome..fooBar", "FooBar" },
        { "gedit", "Gedit" },
        { "Firefox-esr", "Firefox-esr" },
        // Full case mapping, and a letter with its combining accent changes as one character.
        { "de.example.ßtudio", "SStudio" },
        { "org.example.e\u0301crit", "E\u0301crit" },
        { "org.example.émile", "Émile" },
        { "org.example.9lives", "9lives" },
    };
    for (const auto& [identifier, name] : cases)
        EXPECT_EQ(AppInfoResolver::fallbackName(identifier), name) << identifier.value_or("(none)");
}

TEST(AppInfoResolver, TheMockAnswersFromItsTableAndFallsBackWithoutAnIcon)
{
    MockAppInfoResolver empty({});
    EXPECT_EQ(empty.resolve("com.example.notes"), (ResolvedApp { "Notes", std::nullopt }));
    EXPECT_EQ(empty.resolve(std::nullopt), (ResolvedApp { "Unknown app", std::nullopt }));

    MockAppInfoResolver listed({ { "org.gnome.gedit", "Text Editor" }, { "", "Nothing given" } });
    EXPECT_EQ(listed.resolve("org.gnome.gedit"), (ResolvedApp { "Text Editor", std::nullopt }));
    EXPECT_EQ(listed.resolve("org.gnome.Gedit"), (ResolvedApp { "Gedit", std::nullopt }));
    // No identifier looks the empty one up.
    EXPECT_EQ(listed.resolve(std::nullopt), (ResolvedApp { "Nothing given", std::nullopt }));
}

} // namespace
