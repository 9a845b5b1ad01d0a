// The agenda's local contact search and the contacts' identity.

#include <gtest/gtest.h>

#include "CorvelleUI/Channels/Agenda/AgendaServices.h"

namespace {

using CorvelleUI::AgendaContact;
namespace ContactSearchFilter = CorvelleUI::ContactSearchFilter;

std::vector<std::string> emails(const std::vector<AgendaContact>& contacts)
{
    std::vector<std::string> result;
    for (const auto& contact : contacts) {
        result.push_back(contact.email);
    }
    return result;
}

TEST(ContactSearchFilter, MatchesTheAddressThenTheNameAnyCaseFromTwoCharacters)
{
    const std::vector<AgendaContact> book {
        { "Ana Lima", "ana@example.com" },
        { std::nullopt, "ops@corp.example" },
        { "Bo Ström", "b.strom@example.com" },
        { std::nullopt, "ANA.B@Example.com" },
        { "Cy", "cy@else.example" },
    };
    struct Case {
        const char* query;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases {
        { "a", {} },
        { "  a \n", {} },
        { "", {} },
        { "an", { "ana@example.com", "ANA.B@Example.com" } },
        { " ANA ", { "ana@example.com", "ANA.B@Example.com" } },
        { "lima", { "ana@example.com" } },
        { "STRÖM", { "b.strom@example.com" } },
        { "corp", { "ops@corp.example" } },
        { "zz", {} },
        { "example", { "ana@example.com", "ops@corp.example", "b.strom@example.com", "ANA.B@Example.com", "cy@else.example" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(emails(ContactSearchFilter::filter(book, c.query)), c.found) << c.query;
    }
    EXPECT_TRUE(ContactSearchFilter::filter({}, "ana").empty());
}

TEST(ContactSearchFilter, AddressesDifferingInCaseBothStayButShareOneIdentity)
{
    const std::vector<AgendaContact> book { { std::nullopt, "Ana@Example.com" }, { "Ana", "ana@example.com" } };
    EXPECT_EQ(ContactSearchFilter::filter(book, "ana").size(), 2u);
    EXPECT_EQ(book[0].id(), book[1].id());
    EXPECT_EQ(book[0].id(), "ana@example.com");
    EXPECT_NE(book[0], book[1]);
}

} // namespace

#include "CorvelleUI/Channels/ChannelShareTarget.h"

namespace {

TEST(ChannelShareType, IsKnownByItsTypeOrTheDefaultID)
{
    const CorvelleUI::ChannelShareType typed { "t1", "Standup", "☀️" };
    const CorvelleUI::ChannelShareType plain { std::nullopt, "Any call", std::nullopt };
    const CorvelleUI::ChannelShareType otherPlain { std::nullopt, "Other", std::nullopt };
    EXPECT_EQ(typed.id(), "t1");
    EXPECT_EQ(plain.id(), "__default__");
    EXPECT_EQ(plain.id(), otherPlain.id()) << "two untyped entries share one id";
    EXPECT_NE(plain, otherPlain);
}

} // namespace
