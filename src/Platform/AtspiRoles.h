#pragma once

#include <cstdint>
#include <string>

// The numbers AT-SPI 2 gives roles and states on the bus (Accessible.GetRole, Accessible.GetState),
// as far as this program reads them, and the names of the roles.
namespace Platform {

enum class AtspiRole : std::uint32_t {
    invalid = 0,
    comboBox = 11,
    filler = 20,
    frame = 23,
    internalFrame = 28,
    layeredPane = 30,
    panel = 39,
    passwordText = 40,
    pushButton = 43,
    rootPane = 46,
    scrollPane = 49,
    spinButton = 52,
    splitPane = 53,
    terminal = 60,
    text = 61,
    window = 69,
    paragraph = 73,
    application = 75,
    entry = 79,
    section = 85,
    documentWeb = 95,
};

enum class AtspiState : unsigned {
    active = 1,
    defunct = 6,
    editable = 7,
    focused = 12,
    multiLine = 17,
    showing = 25,
    singleLine = 26,
};

// A state set as one bit per state (bit n is state n).
using AtspiStateBits = std::uint64_t;

constexpr bool hasState(AtspiStateBits states, AtspiState state)
{
    return ((states >> static_cast<unsigned>(state)) & 1U) != 0;
}

// The role's name in words ("push button"), as the AT-SPI role list spells it; "unknown" past
// its end.
std::string atspiRoleName(std::uint32_t role);

} // namespace Platform
