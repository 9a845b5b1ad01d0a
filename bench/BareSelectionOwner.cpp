#include "BareSelectionOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace InsertionBench {

BareSelectionOwner::BareSelectionOwner()
    : display_(XOpenDisplay(nullptr))
{
    auto* display = static_cast<Display*>(display_);
    if (display != nullptr) {
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
}

BareSelectionOwner::~BareSelectionOwner()
{
    if (auto* display = static_cast<Display*>(display_); display != nullptr) {
        disown();
        XDestroyWindow(display, window_);
        XCloseDisplay(display);
    }
}

bool BareSelectionOwner::own(const std::string& selection, const std::string& text)
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return false;
    }
    selection_ = XInternAtom(display, selection.c_str(), False);
    text_ = text;
    XSetSelectionOwner(display, selection_, window_, CurrentTime);
    return XGetSelectionOwner(display, selection_) == window_;
}

void BareSelectionOwner::serve()
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return;
    }
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom textAtom = XInternAtom(display, "TEXT", False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) {
            continue;
        }
        const auto& request = event.xselectionrequest;
        // An old requestor names no property: the answer goes in one named after the target.
        const Atom property = request.property != None ? request.property : request.target;
        XSelectionEvent answer {};
        answer.type = SelectionNotify;
        answer.display = display;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.time = request.time;
        answer.property = None;
        if (request.selection == selection_ && request.target == targets) {
            const Atom offered[] = { targets, utf8, textAtom };
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(offered), 3);
            answer.property = property;
        } else if (request.selection == selection_ && (request.target == utf8 || request.target == textAtom)) {
            // TEXT leaves the type to the owner; STRING (Latin-1) cannot carry every take.
            XChangeProperty(display, request.requestor, property, utf8, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
            answer.property = property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    }
    XFlush(display);
}

void BareSelectionOwner::disown()
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr || selection_ == 0) {
        return;
    }
    if (XGetSelectionOwner(display, selection_) == window_) {
        XSetSelectionOwner(display, selection_, None, CurrentTime);
        XSync(display, False);
    }
}

} // namespace InsertionBench
