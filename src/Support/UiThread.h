#pragma once

#include <string_view>

namespace Support::UiThread {

// The calling thread becomes the UI thread: the one whose event loop draws the windows and runs
// the main queue's work. Called once by the program's entry before the event loop starts; a
// process that never calls it has no UI thread, and every check below passes.
void adopt();

// Whether the caller runs on the thread that `adopt` named.
bool isCurrent();

// A blocking operation (`what`: "the store", "D-Bus call org.freedesktop.FileManager1.ShowItems")
// is about to run: in builds with assertions, when the caller is the UI thread, writes the error
// line "Corvelle UI thread blocked: <what>", under the sanitizers with " at <function> (<file>)",
// the function of ours that asked for it (the end-to-end suites fail on a line they do not know).
// Never blocks and never throws; does nothing in release builds.
void expectOff(std::string_view what);

// The error line's fixed part, which the suites look for.
inline constexpr std::string_view blockedLine = "Corvelle UI thread blocked: ";

} // namespace Support::UiThread
