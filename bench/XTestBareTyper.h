#pragma once

#include <string>
#include <vector>

namespace InsertionBench {

// The floor of typing: the key events that type a text through XTest on a display connection of
// its own, sent bare and with no delay between keys. A character the keyboard map carries is its
// key (with Shift held for the second level); any other is typed on a spare keycode (one the map
// leaves empty). Every such character of the text is bound before the first key, in one mapping
// change for each run of adjacent spares (a text that needs more characters than there are spares
// goes in stretches that each fit). Nothing waits for the window to read the new mapping, so a
// character may arrive wrong or not at all: the caller counts what arrived.
class XTestBareTyper {
public:
    XTestBareTyper();
    ~XTestBareTyper();
    XTestBareTyper(const XTestBareTyper&) = delete;
    XTestBareTyper& operator=(const XTestBareTyper&) = delete;

    // Sends the key events of `utf8` and returns once the server has taken them; false when the
    // display, the Shift key or every spare keycode is missing, or the text is not UTF-8.
    // The spare keycodes stay bound until `releaseSpares`, to be called once what was typed has
    // arrived.
    bool type(const std::string& utf8);
    // Gives the spare keycodes the last `type` bound back empty.
    void releaseSpares();

private:
    void* display_;
    std::vector<unsigned char> bound_;
};

} // namespace InsertionBench
