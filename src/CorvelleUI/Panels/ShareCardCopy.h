#pragma once

#include <string>

namespace CorvelleUI {

// The texts of the share-offer card, the shared card and the undo-failed pin.
namespace ShareCardCopy {

// What the channel-call coordinator ends a shared card's label with: a blank, U+00B7, a blank
// and "Undo" (seven characters). The card draws its own Undo button instead.
inline constexpr const char* undoSuffix = " \u00B7 Undo";
inline constexpr const char* share = "Share";
inline constexpr const char* notNow = "Not now";
inline constexpr const char* undo = "Undo";
inline constexpr const char* separator = "\u00B7";
// The pin shown when withdrawing a shared call fails.
inline constexpr const char* undoFailed = "Couldn't undo the share.";

// The shared card's label without the undo suffix when it ends with it (its last seven
// user-perceived characters dropped), else the label whole.
std::string sharedShownLabel(const std::string& label);
// "<label> Share or Not now"
std::string offerAccessibleName(const std::string& label);

} // namespace ShareCardCopy

} // namespace CorvelleUI
