import QtQuick

// Stands in for a panel's actions: records each triggered name and each focus request.
QtObject {
    property var triggered: []
    property int focusRequests: 0
    function trigger(name) { triggered.push(name) }
    function takeFocus() { ++focusRequests }
    function reset() { triggered = []; focusRequests = 0 }
}
