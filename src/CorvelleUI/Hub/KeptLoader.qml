import QtQuick

// A part of a view made the first time it shows and kept from then on: hidden while `shown` is
// false, and nothing at all until `shown` first holds. For the parts that most showings of a
// view never need (a confirmation, a notice, another tab's content), whose state must outlive
// being hidden again.
Loader {
    property bool shown: false
    visible: shown
    active: false
    onShownChanged: if (shown) active = true
    Component.onCompleted: if (shown) active = true
}
