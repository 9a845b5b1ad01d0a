#pragma once

namespace DictationCoordinator {

// The once-only warning about a take without usable microphone input: a run of deaf takes
// warns once, and only a voiced take long enough to count re-arms it.
struct DeafTakePolicy {
    bool warned = false;

    // A take was judged deaf: true when the warning is to be shown now (and it is marked shown).
    bool shouldWarn()
    {
        if (warned) {
            return false;
        }
        warned = true;
        return true;
    }
    // A long enough take reached the energy floor.
    void rearm() { warned = false; }
};

} // namespace DictationCoordinator
