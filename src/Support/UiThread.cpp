#include "Support/UiThread.h"

#include <atomic>
#include <string>
#include <thread>

#include "Support/Log.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define CORVELLE_HAS_SANITIZER_STACKS 1
#endif
#endif

namespace Support::UiThread {

namespace {

std::atomic<std::thread::id>& uiThread()
{
    static std::atomic<std::thread::id> id {};
    return id;
}

// A stack is symbolised slowly: only the first few reports carry one.
constexpr int stacksWritten = 3;

void printStack()
{
#if defined(CORVELLE_HAS_SANITIZER_STACKS) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__))
    __sanitizer_print_stack_trace();
#endif
}

} // namespace

void adopt()
{
    uiThread().store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool isCurrent()
{
    const auto id = uiThread().load(std::memory_order_relaxed);
    return id != std::thread::id {} && id == std::this_thread::get_id();
}

void expectOff(std::string_view what)
{
#ifndef NDEBUG
    if (!isCurrent())
        return;
    static std::atomic<int> reports { 0 };
    Log::error(std::string(blockedLine) + std::string(what));
    if (reports.fetch_add(1, std::memory_order_relaxed) < stacksWritten)
        printStack();
#else
    (void)what;
#endif
}

} // namespace Support::UiThread
