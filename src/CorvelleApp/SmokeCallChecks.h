#pragma once

#include <functional>
#include <memory>
#include <string>

namespace VoiceClient {
class VoiceTransport;
}

namespace CorvelleApp {

// Checks 6 to 9 of the self-check: the after-call pipeline recaps a two-track call and discards
// its audio; a call whose transcription fails keeps its audio for a retry; the radar prompts once
// per call; the record gesture cycles confirm, record, confirm, stop. Prints one line per check
// through `print` and stops at the first failure; the scratch calls folder is removed whatever
// happens. `happyTransport` answers the recapped call (the run's mock transport).
bool runSmokeCallChecks(
    const std::function<void(const std::string&)>& print, std::shared_ptr<VoiceClient::VoiceTransport> happyTransport);

// A transport whose transcriptions fail, for the failed-call check.
std::shared_ptr<VoiceClient::VoiceTransport> makeSmokeFailingTransport();

} // namespace CorvelleApp
