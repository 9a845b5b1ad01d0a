#include "XTestChord.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace InsertionBench {

XTestChord::XTestChord()
    : display_(XOpenDisplay(nullptr))
{
}

XTestChord::~XTestChord()
{
    if (display_ != nullptr) {
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

bool XTestChord::press(const std::vector<std::string>& keysymNames)
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return false;
    }
    std::vector<KeyCode> codes;
    for (const auto& name : keysymNames) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0) {
            return false;
        }
        codes.push_back(code);
    }
    for (const auto code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    }
    XSync(display, False);
    return true;
}

unsigned long XTestChord::selectionOwner(const std::string& selection)
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return 0;
    }
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
}

} // namespace InsertionBench
