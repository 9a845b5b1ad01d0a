#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace CharacterKit {
class MissionEngine;
class SkinUnlockEngine;
} // namespace CharacterKit
namespace Store {
class RecordingStore;
}

namespace CorvelleApp {

// The built-in self-check ("--smoke", "--headless"): drives the real dictation coordinator and
// the real SQLite store against doubles for the microphone, the frontmost application, text
// insertion and the speech services, printing one line per check to `out`. Stops at the first
// failure. Everything it stores goes to a private scratch folder (mkdtemp under the temporary
// directory), removed at the end. Runs on the calling thread (the process's main thread), with
// no application object; returns true when every check passed.
bool runSmokeChecks(std::FILE* out = stdout);

// Feeds the newest dictation of the store to the missions once: none when there is no
// dictation (or it cannot be read) or when it is the one fed last time (`previousID`); otherwise
// the recording goes to `MissionEngine::recordDictation`, then to the seasonal check of `skins`
// when one is given, and its id is returned.
std::optional<std::string> feedLatestDictationToMissions(Store::RecordingStore& recordings,
    const std::optional<std::string>& previousID, CharacterKit::MissionEngine& missions,
    CharacterKit::SkinUnlockEngine* skins);

// The self-check's text of a number: the shortest decimal text that reads back as the same
// double ("0.99", "1e-05", "nan").
std::string shortestDecimal(double value);

// The overlay session and perch check's failure line, with the values it found.
std::string overlayPerchFailureLine(bool session, double settle, double forced, double climbed, double released);

// PCM16 test signals at 16 kHz mono: silence, and a square wave at half the sample rate.
std::string smokeSilence(double seconds);
std::string smokeTone(double seconds, double amplitude);

} // namespace CorvelleApp
