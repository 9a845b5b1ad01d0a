#include "AppCore/PKCE.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "Support/Log.h"
#include "Support/Random.h"

namespace AppCore::PKCE {

namespace {

// The kernel's other door to the same entropy pool. A seeded pseudo-random generator would
// make verifiers guessable, so it is never a fallback here.
bool fillFromDevURandom(std::uint8_t* bytes, std::size_t size)
{
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One fresh 64-bit value per byte, its lowest 8 bits kept.
    bool ok = true;
    for (std::size_t i = 0; i < size && ok; ++i) {
        std::uint64_t value = 0;
        auto* raw = reinterpret_cast<std::uint8_t*>(&value);
        std::size_t got = 0;
        while (got < sizeof value) {
            ssize_t n = ::read(fd, raw + got, sizeof value - got);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
    }
    ::close(fd);
    return ok;
}

} // namespace

char verifierCharacter(std::uint8_t byte)
{
    return verifierAlphabet[byte % verifierAlphabet.size()];
}

std::string makeVerifier(int length)
{
    return detail::makeVerifier(length, &Support::tryFillSecureRandom);
}

std::string detail::makeVerifier(int length, RandomFill fillPrimary)
{
    auto n = static_cast<std::size_t>(std::clamp(length, 43, 128));
    std::vector<std::uint8_t> bytes(n, 0);
    if (!fillPrimary(bytes.data(), n)) {
        std::fill(bytes.begin(), bytes.end(), 0);
        if (!fillFromDevURandom(bytes.data(), n)) {
            // With no source of the system left, any verifier would be predictable; handing one
            // out would quietly weaken the sign-in.
            Support::Log::error("Corvelle PKCE: no system random source is available");
            std::abort();
        }
    }
    std::string verifier;
    verifier.reserve(n);
    for (auto byte : bytes)
        verifier.push_back(verifierCharacter(byte));
    return verifier;
}

std::string challenge(std::string_view verifier)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());

    // 32 bytes encode to 44 characters with one "=" of padding, plus the terminating NUL.
    std::array<char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> base64 {};
    int written = EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(base64.data()), digest.data(), static_cast<int>(digest.size()));
    std::string result;
    result.reserve(static_cast<std::size_t>(written));
    for (int i = 0; i < written; ++i) {
        char c = base64[static_cast<std::size_t>(i)];
        if (c == '+')
            result.push_back('-');
        else if (c == '/')
            result.push_back('_');
        else if (c != '=')
            result.push_back(c);
    }
    return result;
}

} // namespace AppCore::PKCE
