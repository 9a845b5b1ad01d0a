#include "Support/Random.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/random.h>

namespace Support {

bool tryFillSecureRandom(std::uint8_t* bytes, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        ssize_t n = ::getrandom(bytes + filled, size - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(n);
    }
    return true;
}

void fillSecureRandom(std::uint8_t* bytes, std::size_t size)
{
    if (!tryFillSecureRandom(bytes, size)) {
        std::fputs("Corvelle: the system random generator is unavailable\n", stderr);
        std::abort();
    }
}

} // namespace Support
