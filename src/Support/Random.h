#pragma once

#include <cstddef>
#include <cstdint>

namespace Support {

// Fills `size` bytes from the system's cryptographic random generator (getrandom).
// Returns false, leaving the bytes unspecified, only when the kernel refuses.
bool tryFillSecureRandom(std::uint8_t* bytes, std::size_t size);
// As above; a refusal is fatal, since nothing that asks for identifiers can go on without it.
void fillSecureRandom(std::uint8_t* bytes, std::size_t size);

} // namespace Support
