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

std::vector<unsigned char> XTestChord::codesOf(const std::vector<std::string>& keysymNames)
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return {};
    }
    std::vector<unsigned char> codes;
    for (const auto& name : keysymNames) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0) {
            return {};
        }
        codes.push_back(code);
    }
    return codes;
}

bool XTestChord::press(const std::vector<std::string>& keysymNames)
{
    return hold(keysymNames) && release(keysymNames);
}

bool XTestChord::hold(const std::vector<std::string>& keysymNames)
{
    const auto codes = codesOf(keysymNames);
    if (codes.empty()) {
        return false;
    }
    auto* display = static_cast<Display*>(display_);
    for (const auto code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    XSync(display, False);
    return true;
}

bool XTestChord::release(const std::vector<std::string>& keysymNames)
{
    const auto codes = codesOf(keysymNames);
    if (codes.empty()) {
        return false;
    }
    auto* display = static_cast<Display*>(display_);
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
