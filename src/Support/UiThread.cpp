#include "Support/UiThread.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Support/Log.h"

#if defined(__SANITIZE_ADDRESS__) && defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>) && __has_include(<execinfo.h>)
#include <execinfo.h>
#include <sanitizer/common_interface_defs.h>
#define CORVELLE_UI_THREAD_SITES 1
#endif
#endif

namespace Support::UiThread {

namespace {

std::atomic<std::thread::id>& uiThread()
{
    static std::atomic<std::thread::id> id {};
    return id;
}

#ifdef CORVELLE_UI_THREAD_SITES
// The function of ours that asked for the blocking operation: the first frame of the caller's
// stack outside the folders that carry it out (Support, Store, Platform) and outside the
// libraries, without its parameters, with its file ("CorvelleApp::Library::Library
// (Library.cpp)"). Each frame's name is looked up once.
std::string callerSite()
{
    static std::mutex mutex;
    static std::map<void*, std::string> known;
    void* frames[40];
    const int count = ::backtrace(frames, 40);
    for (int index = 1; index < count; ++index) {
        std::string name;
        {
            const std::lock_guard lock(mutex);
            if (const auto found = known.find(frames[index]); found != known.end()) {
                name = found->second;
            } else {
                char file[1024] = {};
                char function[1024] = {};
                __sanitizer_symbolize_pc(frames[index], "%s", file, sizeof file);
                __sanitizer_symbolize_pc(frames[index], "%f", function, sizeof function);
                const std::string path(file);
                const bool carrier = path.find("/src/") == std::string::npos
                    || path.find("/src/Support/") != std::string::npos || path.find("/src/Store/") != std::string::npos
                    || path.find("/src/Platform/") != std::string::npos;
                if (!carrier) {
                    name = function;
                    for (const std::string anonymous = "(anonymous namespace)::";
                         name.find(anonymous) != std::string::npos;)
                        name.erase(name.find(anonymous), anonymous.size());
                    name = name.substr(0, name.find('(')) + " (" + path.substr(path.rfind('/') + 1) + ")";
                }
                known.emplace(frames[index], name);
            }
        }
        if (!name.empty())
            return name;
    }
    return {};
}
#endif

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
    std::string line = std::string(blockedLine) + std::string(what);
#ifdef CORVELLE_UI_THREAD_SITES
    if (const auto site = callerSite(); !site.empty())
        line += " at " + site;
#endif
    Log::error(line);
#else
    (void)what;
#endif
}

} // namespace Support::UiThread
