#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Missions/WardrobeSections.h"
#include "CorvelleUI/Missions/WardrobeViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace WardrobeModelTesting {

using AppCore::SkinFamily;
using AppCore::UnlockCriterion;
using CorvelleUI::WardrobeViewModel;
namespace Sections = CorvelleUI::WardrobeSections;
using State = Sections::CardState;

const Support::Calendar& lisbon()
{
    static const auto calendar = Support::Calendar::named("Europe/Lisbon");
    return calendar;
}

AppCore::SkinSpec skin(std::string id, SkinFamily family, UnlockCriterion criterion)
{
    AppCore::SkinSpec spec;
    spec.name = "Name of " + id;
    spec.story = "Story of " + id;
    spec.id = std::move(id);
    spec.family = family;
    spec.criterion = std::move(criterion);
    return spec;
}

AppCore::SkinCatalog catalogue()
{
    return AppCore::SkinCatalog({
        skin("skin_common", SkinFamily::collection, UnlockCriterion::alwaysOwned()),
        skin("skin_cloud", SkinFamily::collection, UnlockCriterion::serverOnly("shop")),
        skin("skin_founder", SkinFamily::founding, UnlockCriterion::serverOnly("founder")),
        skin("skin_tailor", SkinFamily::mission, UnlockCriterion::mission("m_three_apps")),
        skin("skin_scribe", SkinFamily::mission, UnlockCriterion::mission("m_first_meeting")),
        skin("skin_lost", SkinFamily::mission, UnlockCriterion::mission("m_not_in_catalogue")),
        skin("skin_owl", SkinFamily::secret, UnlockCriterion::secretMidnight()),
        skin("skin_moth", SkinFamily::secret, UnlockCriterion::secretMidnight()),
        skin("skin_yeti", SkinFamily::secret, UnlockCriterion::secretMidnight()),
        skin("skin_winter", SkinFamily::seasonal, UnlockCriterion::seasonalWindow(12, 1, 1, 6)),
    });
}

std::vector<std::string> ids(const Sections::Section& section)
{
    std::vector<std::string> found;
    for (const auto& card : section.cards)
        found.push_back(card.id);
    return found;
}

const Sections::Section* titled(const std::vector<Sections::Section>& sections, const std::string& title)
{
    for (const auto& section : sections)
        if (section.title == title)
            return &section;
    return nullptr;
}

TEST(WardrobeSections, SortsEverySkinIntoItsSectionWithSecretsHidden)
{
    const auto owned = std::vector<AppCore::OwnedSkin> {
        { "skin_scribe", lisbon().date(2026, 3, 4, 10), std::nullopt },
        { "skin_founder", lisbon().date(2026, 3, 1, 10), std::nullopt },
    };
    const auto rows = std::vector<AppCore::MissionRow> { { "m_three_apps", 5, std::nullopt, std::nullopt, false } };
    const auto sections
        = Sections::build(catalogue(), owned, rows, "skin_founder", lisbon().date(2026, 3, 12), lisbon());
    std::vector<std::string> titles;
    for (const auto& section : sections)
        titles.push_back(section.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "equipped", "unlocked", "in progress & upcoming", "seasonal", "???" }));
    EXPECT_EQ(ids(sections[0]), std::vector<std::string> { "skin_founder" });
    EXPECT_EQ(sections[0].cards[0].dateLabel, "Mar 1, 2026");
    // Newest unlock first; a skin owned from the start has no date and comes last.
    EXPECT_EQ(ids(sections[1]), (std::vector<std::string> { "skin_scribe", "skin_common" }));
    EXPECT_FALSE(sections[1].cards[1].dateLabel);
    // Missions by their share done (the one missing from the mission catalogue counts target 1),
    // then the upcoming skin.
    EXPECT_EQ(ids(sections[2]), (std::vector<std::string> { "skin_tailor", "skin_lost", "skin_cloud" }));
    EXPECT_EQ(sections[2].cards[0].progressLabel, "3/3 apps");
    EXPECT_EQ(sections[2].cards[0].fraction, 1.0);
    EXPECT_EQ(sections[2].cards[1].progressLabel, "0/1");
    EXPECT_EQ(sections[2].cards[2].story, "part of upcoming plans");
    EXPECT_EQ(sections[2].cards[2].state, State::lockedVisible);
    EXPECT_EQ(ids(sections[4]), (std::vector<std::string> { "secret_slot_0", "secret_slot_1", "secret_slot_2" }));
    for (const auto& card : sections[4].cards) {
        EXPECT_EQ(card.name, "???");
        EXPECT_TRUE(card.story.empty());
        EXPECT_EQ(card.state, State::secret);
    }
}

TEST(WardrobeSections, TheWornSkinIsListedOnceAndAFoundingSkinNotOwnedNowhere)
{
    const auto sections = Sections::build(catalogue(), {}, {}, "skin_common", lisbon().date(2026, 3, 12), lisbon());
    EXPECT_EQ(ids(*titled(sections, "equipped")), std::vector<std::string> { "skin_common" });
    EXPECT_FALSE(titled(sections, "unlocked"));
    for (const auto& section : sections)
        for (const auto& card : section.cards)
            EXPECT_NE(card.id, "skin_founder");
    // An id the catalogue lacks gives no equipped section.
    const auto unknown = Sections::build(catalogue(), {}, {}, "skin_gone", lisbon().date(2026, 3, 12), lisbon());
    EXPECT_FALSE(titled(unknown, "equipped"));
    EXPECT_EQ(ids(*titled(unknown, "unlocked")), std::vector<std::string> { "skin_common" });
    // An empty catalogue gives nothing at all.
    EXPECT_TRUE(Sections::build({}, {}, {}, "skin_common", lisbon().date(2026, 3, 12), lisbon()).empty());
}

TEST(WardrobeSections, TheThirdTitleNamesWhatItHolds)
{
    const auto now = lisbon().date(2026, 3, 12);
    const AppCore::SkinCatalog missionsOnly({ skin("skin_tailor", SkinFamily::mission, UnlockCriterion::mission("m_three_apps")) });
    EXPECT_EQ(Sections::build(missionsOnly, {}, {}, "x", now, lisbon()).at(0).title, "in progress");
    const AppCore::SkinCatalog upcomingOnly({ skin("skin_cloud", SkinFamily::event, UnlockCriterion::serverOnly("e")) });
    EXPECT_EQ(Sections::build(upcomingOnly, {}, {}, "x", now, lisbon()).at(0).title, "upcoming");
    const std::vector<AppCore::MissionRow> rows { { "m_hundred", 42, std::nullopt, std::nullopt, false } };
    const AppCore::SkinCatalog hundred({ skin("skin_centurion", SkinFamily::mission, UnlockCriterion::mission("m_hundred")) });
    EXPECT_EQ(Sections::build(hundred, {}, rows, "x", now, lisbon()).at(0).cards.at(0).progressLabel, "42/100 dictations");
}

TEST(WardrobeSections, AWindowOverTheNewYearOpensAndClosesOnItsDays)
{
    const UnlockCriterion::SeasonalWindow winter { 12, 1, 1, 6 };
    struct Case {
        int year;
        unsigned month;
        unsigned day;
        bool open;
    };
    const std::vector<Case> cases { { 2026, 12, 20, true }, { 2027, 1, 1, true }, { 2027, 1, 6, true },
        { 2027, 1, 7, false }, { 2026, 11, 30, false }, { 2026, 12, 1, true } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.month) + "/" + std::to_string(testCase.day));
        const auto at = lisbon().date(testCase.year, testCase.month, testCase.day, 12);
        EXPECT_EQ(Sections::windowIsOpen(winter, at, lisbon()), testCase.open);
        const auto sections = Sections::build(catalogue(), {}, {}, "skin_common", at, lisbon());
        const auto& card = titled(sections, "seasonal")->cards.at(0);
        EXPECT_EQ(card.state, testCase.open ? State::lockedVisible : State::seasonalClosed);
        EXPECT_EQ(card.closedLine, testCase.open ? "" : "returns in December");
    }
    EXPECT_EQ(Sections::monthName(0), "season");
    EXPECT_EQ(Sections::monthName(13), "season");
}

// Stores whose identity write can be made to fail.
class FlakyIdentity final : public Store::IdentityStore {
public:
    explicit FlakyIdentity(std::shared_ptr<Store::MemoryStore> inner)
        : inner(std::move(inner))
    {
    }
    AppCore::GhostIdentityRow loadIdentity() override { return inner->loadIdentity(); }
    void saveIdentity(const IdentityChange& change) override
    {
        if (failWrites)
            throw std::runtime_error("disk full");
        inner->saveIdentity(change);
    }
    std::shared_ptr<Store::MemoryStore> inner;
    bool failWrites = false;
};

struct WardrobeFixture {
    WardrobeFixture()
    {
        store->grantSkin("skin_scribe", std::nullopt);
        model = WardrobeViewModel::create({ catalogue(), store, store, identity,
            [this](const std::string& id) { equipped.push_back(id); },
            [this](const std::string& name) {
                if (name == "Boom")
                    throw std::runtime_error("cannot store");
                named.push_back(name);
                return named.size() == 1;
            },
            [] { return lisbon().date(2026, 3, 12); }, lisbon(), std::make_shared<Support::InlineExecutor>(),
            mainQueue });
        mainQueue->drain();
    }

    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<FlakyIdentity> identity = std::make_shared<FlakyIdentity>(store);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::vector<std::string> equipped;
    std::vector<std::string> named;
    std::shared_ptr<WardrobeViewModel> model;
};

TEST(WardrobeViewModel, TryingOnAndWearingAnOwnedSkinStoresItAndTellsTheGhost)
{
    WardrobeFixture fixture;
    QAbstractItemModelTester tester(fixture.model->skins(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto& model = *fixture.model;
    EXPECT_EQ(model.equippedID(), QStringLiteral("skin_common"));
    EXPECT_TRUE(model.isUnnamed());
    EXPECT_EQ(model.displayName(), QStringLiteral("the ghost with no name (yet)"));

    // A skin not owned can be neither tried on nor worn.
    model.tryOn(QStringLiteral("skin_tailor"));
    EXPECT_EQ(model.tryingOn(), QString());
    model.equip(QStringLiteral("skin_tailor"));
    fixture.mainQueue->drain();
    EXPECT_TRUE(fixture.equipped.empty());

    model.tryOn(QStringLiteral("skin_scribe"));
    EXPECT_EQ(model.displayedSkinID(), QStringLiteral("skin_scribe"));
    model.equip(QStringLiteral("skin_scribe"));
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.equipped, std::vector<std::string> { "skin_scribe" });
    EXPECT_EQ(model.equippedID(), QStringLiteral("skin_scribe"));
    EXPECT_EQ(model.tryingOn(), QString());
    EXPECT_EQ(fixture.store->loadIdentity().equippedSkinID, "skin_scribe");
    const int scribe = model.skins()->rowOf(QStringLiteral("skin_scribe"));
    EXPECT_EQ(model.skins()->valueAt(scribe, QStringLiteral("state")).toString(), QStringLiteral("equipped"));
    EXPECT_EQ(model.skins()->valueAt(scribe, QStringLiteral("section")).toString(), QStringLiteral("equipped"));

    // The worn one again only clears a try-on.
    model.tryOn(QStringLiteral("skin_common"));
    model.equip(QStringLiteral("skin_scribe"));
    EXPECT_EQ(model.tryingOn(), QString());
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.equipped.size(), 1U);
}

TEST(WardrobeViewModel, AWearThatCannotBeStoredKeepsTheOldCoatAndTheTryOn)
{
    WardrobeFixture fixture;
    fixture.identity->failWrites = true;
    fixture.model->tryOn(QStringLiteral("skin_scribe"));
    fixture.model->equip(QStringLiteral("skin_scribe"));
    fixture.mainQueue->drain();
    EXPECT_TRUE(fixture.equipped.empty());
    EXPECT_EQ(fixture.model->equippedID(), QStringLiteral("skin_common"));
    EXPECT_EQ(fixture.model->tryingOn(), QStringLiteral("skin_scribe"));
    EXPECT_EQ(fixture.store->loadIdentity().equippedSkinID, "skin_common");
}

TEST(WardrobeViewModel, NamingStoresTheTrimmedNameAndTellsTheFirstOneOnly)
{
    WardrobeFixture fixture;
    std::vector<std::string> firsts;
    fixture.model->onFirstNaming = [&](const std::string& name) { firsts.push_back(name); };
    QSignalSpy names(fixture.model.get(), &WardrobeViewModel::nameChanged);
    for (const char* refused : { "   ", "abcdefghijklmnopqrstuvwxy" })
        fixture.model->rename(QString::fromUtf8(refused));
    fixture.mainQueue->drain();
    EXPECT_TRUE(fixture.named.empty());
    EXPECT_EQ(names.count(), 0);

    fixture.model->rename(QStringLiteral("  Pip \n"));
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.named, std::vector<std::string> { "Pip" });
    EXPECT_EQ(fixture.model->displayName(), QStringLiteral("Pip"));
    EXPECT_EQ(firsts, std::vector<std::string> { "Pip" });

    fixture.model->rename(QStringLiteral("Boom"));
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->displayName(), QStringLiteral("Pip"));
    fixture.model->rename(QStringLiteral("Abcdefghijklmnopqrstuvwx"));
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->displayName(), QStringLiteral("Abcdefghijklmnopqrstuvwx"));
    EXPECT_EQ(firsts.size(), 1U);
}

TEST(WardrobeViewModel, AReloadKeepsTheTryOnAndPicksUpNewCoats)
{
    WardrobeFixture fixture;
    fixture.model->tryOn(QStringLiteral("skin_scribe"));
    fixture.store->grantSkin("skin_cloud", std::nullopt);
    fixture.model->reload();
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->tryingOn(), QStringLiteral("skin_scribe"));
    EXPECT_TRUE(fixture.model->isOwned(QStringLiteral("skin_cloud")));
    const int cloud = fixture.model->skins()->rowOf(QStringLiteral("skin_cloud"));
    EXPECT_EQ(fixture.model->skins()->valueAt(cloud, QStringLiteral("section")).toString(), QStringLiteral("unlocked"));
    EXPECT_TRUE(fixture.model->foundingCard().isEmpty());
    fixture.store->grantSkin("skin_founder", std::nullopt);
    fixture.model->reload();
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->foundingCard().value(QStringLiteral("id")).toString(), QStringLiteral("skin_founder"));
}

// Each section lists its cards but the founding coat, which stands on its pedestal: the first
// card it lists starts it (no rule above), and its count says whether it shows at all.
TEST(WardrobeViewModel, SectionsCountAndStartWithTheirCardsTheFoundingCoatLeftOut)
{
    WardrobeFixture fixture;
    fixture.store->grantSkin("skin_founder", std::nullopt);
    fixture.model->reload();
    fixture.mainQueue->drain();
    const auto founding = fixture.model->foundingCard().value(QStringLiteral("id")).toString();
    ASSERT_EQ(founding, QStringLiteral("skin_founder"));
    const auto counts = fixture.model->shownCounts();
    const auto* skins = fixture.model->skins();
    bool foundingSeen = false;
    for (const auto& section : fixture.model->sections()) {
        SCOPED_TRACE(section.title);
        std::vector<std::string> listed;
        for (const auto& card : section.cards) {
            const auto id = QString::fromStdString(card.id);
            const int row = skins->rowOf(id);
            ASSERT_GE(row, 0);
            const bool first = skins->valueAt(row, QStringLiteral("firstInSection")).toBool();
            if (id == founding) {
                foundingSeen = true;
                EXPECT_FALSE(first);
                continue;
            }
            EXPECT_EQ(first, listed.empty()) << card.id;
            listed.push_back(card.id);
        }
        EXPECT_EQ(counts.value(QString::fromStdString(section.title)).toInt(), static_cast<int>(listed.size()));
    }
    EXPECT_TRUE(foundingSeen);
}

// What a reader hears for each card: the state's words, and the optional parts only when given.
TEST(WardrobeViewModel, ACardsAccessibleNameSaysWhatItsStateMeans)
{
    struct Case {
        State state;
        std::optional<std::string> dateLabel;
        std::optional<std::string> progressLabel;
        const char* expected;
    };
    const Case cases[] = {
        { State::equipped, std::string("Mar 4, 2025"), {}, "Tailor, on him now — Sew three coats" },
        { State::unlocked, std::string("Mar 4, 2025"), {}, "Tailor, Sew three coats, unlocked Mar 4, 2025" },
        { State::unlocked, std::nullopt, {}, "Tailor, Sew three coats" },
        { State::unlocked, std::string(""), {}, "Tailor, Sew three coats" },
        { State::inProgress, {}, std::string("2/3 apps"), "Tailor, Sew three coats, 2/3 apps" },
        { State::inProgress, {}, std::nullopt, "Tailor, Sew three coats" },
        { State::seasonalClosed, {}, {}, "Tailor, returns in December" },
        { State::lockedVisible, {}, std::string("2/3 apps"), "Tailor, Sew three coats" },
        { State::secret, {}, {}, "???" },
        { State::hidden, {}, {}, "Tailor" },
    };
    for (const auto& item : cases) {
        Sections::SkinCard card { .id = "skin_tailor", .name = "Tailor", .familyLabel = "collection",
            .story = "Sew three coats", .dateLabel = item.dateLabel, .state = item.state,
            .closedLine = "returns in December", .progressLabel = item.progressLabel };
        EXPECT_EQ(WardrobeViewModel::accessibleName(card).toStdString(), item.expected)
            << "state " << static_cast<int>(item.state);
    }
}

} // namespace WardrobeModelTesting
