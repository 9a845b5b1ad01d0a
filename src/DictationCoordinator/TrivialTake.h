#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace DictationCoordinator {

// Whether a transcript is short and plain enough to go in without the language model ("ok",
// "sounds good, thanks"), and the tidied text to insert then. Pure; any thread.
namespace TrivialTake {

// ".", "!", "?" and "…" (U+2026), compared as whole characters.
const std::vector<std::string>& terminalPunctuation();
// The 22 spoken-command phrases (English and Portuguese), each as its lower-case words, in NFC.
const std::vector<std::vector<std::string>>& commandPhrases();

// At most 8 words and 2 commas, no line break, no sentence mark before the end, no command
// phrase.
bool isTrivial(std::string_view text);
// Trimmed, first character upper-cased; unless it ends with ":", trailing "," and ";" dropped
// and, for 3 words or more, "." added when no sentence mark ends it.
std::string tidy(std::string_view text);

} // namespace TrivialTake

} // namespace DictationCoordinator
