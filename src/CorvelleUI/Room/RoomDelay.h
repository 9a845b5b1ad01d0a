#pragma once

#include <functional>

class QObject;

namespace CorvelleUI {

// Runs `action` once on the UI thread after `seconds`: the room's one-shot delays, which the
// room's tests replace with a clock of their own.
using RoomDelay = std::function<void(double seconds, std::function<void()> action)>;

// QTimer's single shot, dropped with `context`.
RoomDelay roomTimerDelay(QObject* context);

} // namespace CorvelleUI
