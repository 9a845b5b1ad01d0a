#pragma once

#include <string>
#include <vector>

#include "DictationCoordinator/TakeAudioFolder.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"

namespace DictationCoordinator {

// The saved takes that still wait for their text: their audio is kept, their record has no text.
// Blocking store and file work: call off the UI thread.
class StrandedTakes {
public:
    // Gives a record to every file of the take folder that has none: the process ended between
    // the file and its record. The record has no text, no application and no mode; its date is
    // the file's. Call only while no take is being finished, since a take's own record may still
    // be on its way. A file whose record holds its text already is removed. Returns how many
    // were given a record.
    static int adoptKeptFiles(Store::RecordingStore& store, const TakeAudioFolder& folder);

    // The ids of the saved dictations without text whose audio is still in the take folder,
    // newest first.
    static std::vector<std::string> waiting(Store::RecordingStore& store, const TakeAudioFolder& folder);
};

} // namespace DictationCoordinator
