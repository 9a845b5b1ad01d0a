#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Mode.h"

namespace DictationCore {

// Whether a language model's enhanced text may replace the raw transcript: it must be made of
// the spoken words and, for light modes, not much longer. Pure; any thread.
namespace EnhanceSanityRule {

// The words of the text folded for comparison (case and diacritics ignored, only letters, marks
// and numbers kept), those of at least 4 characters, in order, repeats kept.
std::vector<std::string> tokens(std::string_view text);

// Raw weight: always. Light: at least half the enhanced tokens were spoken and there are at most
// 1.6 × raw + 8 of them. Heavy: at least 35 % were spoken. Empty texts or no tokens: accepted.
bool accepts(std::string_view raw, std::string_view enhanced, AppCore::ModeWeight weight);

} // namespace EnhanceSanityRule

} // namespace DictationCore
