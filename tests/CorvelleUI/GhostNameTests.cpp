#include "CorvelleUI/GhostName.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Store/MemoryStore.h"

using CorvelleUI::GhostName;

namespace {

// An identity store whose reads or saves can be made to fail.
class FlakyIdentity final : public Store::IdentityStore {
public:
    AppCore::GhostIdentityRow loadIdentity() override
    {
        if (failLoad) {
            throw std::runtime_error("unreadable");
        }
        return inner.loadIdentity();
    }
    void saveIdentity(const IdentityChange& change) override
    {
        if (failSave) {
            throw std::runtime_error("disk full");
        }
        inner.saveIdentity(change);
    }
    Store::MemoryStore inner;
    bool failLoad = false;
    bool failSave = false;
};

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

} // namespace

TEST(GhostName, ValidatesNamesByTrimmedCharactersAndBlockedWords)
{
    struct Case {
        std::string proposed;
        std::optional<std::string> result;
    };
    const std::vector<Case> cases {
        { "  Biscuit\n", "Biscuit" },
        { repeated("a", 24), repeated("a", 24) },
        { repeated("a", 25), std::nullopt },
        { repeated("👻", 24), repeated("👻", 24) },
        { repeated("é", 24), repeated("é", 24) },
        { repeated("👻", 25), std::nullopt },
        { "   ", std::nullopt },
        { "", std::nullopt },
        { "SHITHEAD", std::nullopt },
        { "ViAdO", std::nullopt },
        { "bigcaralhoz", std::nullopt },
        { "<b>Zoë</b> & co", "<b>Zoë</b> & co" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GhostName::validate(c.proposed), c.result) << c.proposed;
    }
}

TEST(GhostName, StartsAsZibAndIsBaptizedByTheFirstRename)
{
    const auto identity = std::make_shared<FlakyIdentity>();
    GhostName name(identity);
    EXPECT_EQ(name.name(), "Zib");
    EXPECT_FALSE(name.isBaptized());
    EXPECT_TRUE(name.rename("  Biscuit "));
    EXPECT_EQ(name.name(), "Biscuit");
    EXPECT_TRUE(name.isBaptized());
    EXPECT_FALSE(name.rename("Crumb"));
    EXPECT_EQ(identity->inner.loadIdentity().name, "Crumb");

    // A later launch reads the stored name.
    GhostName relaunched(identity);
    EXPECT_EQ(relaunched.name(), "Crumb");
    EXPECT_TRUE(relaunched.isBaptized());
}

TEST(GhostName, ARefusedOrFailedRenameChangesNothing)
{
    const auto identity = std::make_shared<FlakyIdentity>();
    GhostName name(identity);
    EXPECT_THROW(name.rename("fuckface"), GhostName::InvalidName);
    identity->failSave = true;
    EXPECT_THROW(name.rename("Biscuit"), std::runtime_error);
    EXPECT_EQ(name.name(), "Zib");
    EXPECT_FALSE(name.isBaptized());
    identity->failSave = false;
    EXPECT_TRUE(name.rename("Biscuit"));
}

TEST(GhostName, AnUnreadableStoreShowsTheCompanionUnnamed)
{
    const auto identity = std::make_shared<FlakyIdentity>();
    identity->inner.saveIdentity([](AppCore::GhostIdentityRow& row) { row.name = "Stored"; });
    identity->failLoad = true;
    GhostName name(identity);
    EXPECT_EQ(name.name(), "Zib");
    EXPECT_FALSE(name.isBaptized());
}
