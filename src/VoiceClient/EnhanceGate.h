#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Decides from the raw transcript alone whether a take may skip the language model. Pure
// functions of their input, called on the dictation coordinator's thread between
// transcription and insertion; any thread is fine.
//
// "Something for the model to act on": a line break, too many words or commas, a hesitation
// filler, or a spoken phrase that asks for formatting, corrects what was just said, or
// enumerates. Words compare under canonical equivalence ("é" matches "e" + U+0301).
namespace VoiceClient::EnhanceGate {

struct Config {
    // Single words that mark a hesitation, lower case.
    std::set<std::string> fillers;
    // The most words a take may have.
    int maxWords = 60;
    // The most "," characters a take may have.
    int maxCommas = 6;
    // The most words a take without any comma may have (verbatim check only).
    int maxUnpunctuatedWords = 20;
};

// The 24 default filler words ("uh", "um", "like", "né", "tipo", ...), built once.
const std::set<std::string>& defaultFillers();
// The default fillers with 60 words, 6 commas and 20 unpunctuated words; built once.
const Config& defaultConfig();

// Two-word hesitations ("you know", "i mean", ...) and the spoken commands ("new line",
// "comma", "scratch that", "first", ...), each as its lower-case words.
const std::vector<std::vector<std::string>>& fillerPhrases();
const std::vector<std::vector<std::string>>& commandPhrases();
// ".", "!", "?" and "…" (U+2026).
const std::vector<std::string>& terminalMarks();

// True when the transcript already reads as finished text — an upper-case first letter, a
// sentence mark at the end — and holds nothing for the model: insert it as transcribed.
bool isAlreadyClean(std::string_view text, const Config& config = defaultConfig());

// For one short sentence with nothing for the model: the trimmed text with its first
// character upper-cased and a full stop added where needed. None when the model is needed.
std::optional<std::string> verbatimText(std::string_view text, const Config& config = defaultConfig());

// How the text handed to `passes` is expected to read: `punctuated` for the clean check;
// `unpunctuated` (the verbatim path) adds the one-sentence and unpunctuated-length checks.
enum class Punctuation { punctuated, unpunctuated };

// The checks both paths share, over an already trimmed text.
bool passes(std::string_view trimmedText, const Config& config, Punctuation punctuation);

// Upper-cases the first character; unless the text ends with ":", drops trailing "," and ";"
// and, for three words or more, appends "." when no sentence mark ends it.
std::string finishVerbatim(std::string_view text);

// True when some run of consecutive words equals the phrase word by word. An empty phrase,
// or one longer than the words, never matches.
bool containsRun(const std::vector<std::string>& words, const std::vector<std::string>& phrase);

} // namespace VoiceClient::EnhanceGate
