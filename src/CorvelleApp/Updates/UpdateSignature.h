#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CorvelleApp {

// The update's cryptography, on OpenSSL: Ed25519 signatures over the manifest's exact bytes and
// SHA-256 of the artifact as it streams in. Any thread.
namespace UpdateSignature {

using PublicKey = std::array<std::uint8_t, 32>;

// Strict base64 (padding required, white space at the ends ignored); nothing for anything else.
std::optional<std::string> decodeBase64(std::string_view text);
// A base64 Ed25519 public key of exactly 32 bytes.
std::optional<PublicKey> decodePublicKey(std::string_view base64);
// Whether `signatureBase64` is a valid Ed25519 signature of `message` by `key`.
bool verify(const PublicKey& key, std::string_view message, std::string_view signatureBase64);

// SHA-256 fed piece by piece; `hex` gives the lower-case digest of everything fed.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::string_view bytes);
    std::string hex();

private:
    void* context_;
};

} // namespace UpdateSignature

} // namespace CorvelleApp
