#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "Support/Date.h"

// The values the other screens' views and view models start from before any data arrives, kept
// in one place so that every screen that shares one starts from the same. Values that are "none"
// or "empty" (no draft, no selection, no cached texture, an empty map of ids) are the C++
// defaults of their types and are not repeated here. Colours are sRGB, fully opaque.
namespace CorvelleUI::InterfaceDefaults {

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;
};

// ---- Every list page and every view with a focus state ----
// A list page starts on every date (the date filter's `all`).
inline constexpr std::string_view dateFilterCase = "all";
// No field has the keyboard focus when its view first shows.
inline constexpr bool fieldsStartFocused = false;

// ---- Calls: the detail view and the live-call panel ----
inline constexpr Colour wentWell { 0.3, 0.7, 0.48 };
inline constexpr Colour toImprove { 0.92, 0.64, 0.28 };
inline constexpr Colour purple { 0.56, 0.51, 0.9 };
inline constexpr Colour danger { 0.9, 0.36, 0.36 };
inline constexpr Colour starGold { 0.93, 0.72, 0.22 };
// Points.
inline constexpr double liveCallPanelHeight = 560;
// The calls model's phase: no call recording or processing.
inline constexpr std::string_view callsPhase = "idle";

// ---- Library: the week summary before the first reload ----
struct WeekRollup {
    std::int64_t words = 0;
    std::int64_t dictations = 0;
    std::int64_t calls = 0;
    std::string_view savedLabel = "0m";
};
inline constexpr WeekRollup libraryWeekRollup {};

// ---- Room ----
// Every portrait owns its own character engine, each seeded with this.
inline constexpr std::uint64_t portraitEngineSeed = 0x9e3779b97f4a7c15ULL;
inline constexpr std::string_view roomMoodLabel = "feeling: calm";
// The week dashboard before the first refresh (its receipt line is made for 0 words, 0 minutes
// saved and 0 meetings).
struct WeekDashboard {
    std::int64_t weekWords = 0;
    std::int64_t minutesSaved = 0;
    std::int64_t meetings = 0;
    std::array<std::int64_t, 7> weekBars {};
    int todayIndex = 0;
};
inline constexpr WeekDashboard roomWeekDashboard {};

// ---- Month statistics before the first refresh ----
// The month starts in the distant past; its day words, label, records and the weeks-together
// label are empty.
inline constexpr Support::Date monthStart = Support::Date::earliest();
inline constexpr std::int64_t monthWords = 0;
inline constexpr std::int64_t weeksTogether = 0;

// ---- Channel pages ----
inline constexpr Colour calmGreen { 0.36, 0.66, 0.47 };
inline constexpr Colour royalRed { 0.8, 0.22, 0.27 };
inline constexpr Colour amber { 0.85, 0.55, 0.28 };

// ---- Two more starting values the module keeps beside these, not yet tied to a property ----
inline constexpr std::string_view spareText = "Cursor";
inline constexpr int spareWholeNumber = 7;

} // namespace CorvelleUI::InterfaceDefaults
