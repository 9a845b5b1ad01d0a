#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace AppCore::PKCE {

// Proof Key for Code Exchange (RFC 7636, method S256) for the two OAuth sign-in flows. Pure;
// callable from any thread; neither operation fails.

// The 66 characters a verifier is made of, in index order ("A" is 0, "a" 26, "0" 52,
// "-" 62, "." 63, "_" 64, "~" 65).
inline constexpr std::string_view verifierAlphabet
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

// The verifier character a random byte stands for: the alphabet's character at byte % 66.
char verifierCharacter(std::uint8_t byte);

// A new random verifier of `length` characters, the length brought into 43...128 (anything
// shorter gives 43, anything longer 128). The bytes come from the system's cryptographic
// generator; should it refuse, from /dev/urandom instead.
std::string makeVerifier(int length);

// The S256 challenge of a verifier: base64url (no padding) of the SHA-256 of its UTF-8
// bytes; always 43 characters. The same verifier always gives the same challenge.
std::string challenge(std::string_view verifier);

namespace detail {
// `makeVerifier` with the primary random source given, so that a refusing source can be
// exercised. `fillPrimary` has the contract of Support::tryFillSecureRandom.
using RandomFill = bool (*)(std::uint8_t* bytes, std::size_t size);
std::string makeVerifier(int length, RandomFill fillPrimary);
} // namespace detail

} // namespace AppCore::PKCE
