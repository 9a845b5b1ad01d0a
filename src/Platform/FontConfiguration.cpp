#include "Platform/FontConfiguration.h"

#include <dlfcn.h>

namespace Platform {

bool readFontConfiguration()
{
    // fontconfig comes with QtGui: its own entry point, found among the loaded libraries, so that
    // the program neither links it a second time nor needs its headers.
    using Initialise = int (*)();
    const auto initialise = reinterpret_cast<Initialise>(::dlsym(RTLD_DEFAULT, "FcInit"));
    return initialise != nullptr && initialise() != 0;
}

} // namespace Platform
