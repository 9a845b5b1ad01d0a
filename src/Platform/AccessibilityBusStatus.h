#pragma once

#include <chrono>
#include <optional>
#include <string>

// The desktop's accessibility bus as the session bus names it, and its org.a11y.Status
// properties of the desktop's accessibility bus ("IsEnabled",
// "ScreenReaderEnabled"), reached over the session bus on a private connection of each call.
// Both calls block for at most `timeout`: call them off the UI thread.
namespace Platform::AccessibilityBusStatus {

// The property's value; none when the session bus or the accessibility bus does not answer.
std::optional<bool> read(const char* property, std::chrono::milliseconds timeout);
// Sets the property true; whether the bus took it.
bool enable(const char* property, std::chrono::milliseconds timeout);

// The accessibility bus's address, where the desktop's applications find it: AT_SPI_BUS_ADDRESS
// when set, else the AT_SPI_BUS property of the X display's root window (not under Wayland), else
// what org.a11y.Bus answers on the session bus; none when none says.
std::optional<std::string> address(std::chrono::milliseconds timeout);

} // namespace Platform::AccessibilityBusStatus
