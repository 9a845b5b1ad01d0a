#pragma once

#include <dlfcn.h>

namespace Support {

// Binds the functions of a library opened with `dlopen`, one by one, and remembers whether every
// one of them was found: a library without one of them is not the library the caller expects.
class LibrarySymbols {
public:
    explicit LibrarySymbols(void* handle)
        : handle_(handle)
    {
    }

    template <typename Function> void operator()(Function*& function, const char* name)
    {
        function = reinterpret_cast<Function*>(::dlsym(handle_, name));
        complete_ = complete_ && function != nullptr;
    }

    bool complete() const { return complete_; }

private:
    void* handle_;
    bool complete_ = true;
};

} // namespace Support
