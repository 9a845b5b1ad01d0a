// The update's outside input: the version manifest the checker reads, the signed manifest the
// installer reads once its signature holds, the versions they compare and the base64 of keys and
// signatures. Nothing escapes; a decoded manifest written back reads equal; version order is a
// total preorder that agrees with the parts it reads; base64 decodes to its stated length and
// back; a signature verifies exactly the bytes it was made for.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "CorvelleApp/Updates/UpdateChecker.h"
#include "CorvelleApp/Updates/UpdateInstallLayout.h"
#include "CorvelleApp/Updates/UpdateInstaller.h"
#include "CorvelleApp/Updates/UpdateSignature.h"
#include "FuzzCheck.h"

using namespace CorvelleApp;
using nlohmann::json;

namespace {

void checkVersionManifest(std::string_view input)
{
    const auto manifest = UpdateManifest::decode(input);
    const auto document = json::parse(input, nullptr, false);
    const auto member = [&](const char* name) {
        const auto found = document.is_object() ? document.find(name) : document.end();
        return document.is_object() && found != document.end() && found->is_string()
            && !found->get<std::string>().empty();
    };
    Fuzz::check(manifest.has_value() == (member("version") && member("url")),
        "a version manifest decoded unless both members are non-empty strings of an object");
    if (!manifest)
        return;
    const json written { { "version", manifest->version }, { "url", manifest->url } };
    Fuzz::check(
        UpdateManifest::decode(written.dump()) == manifest, "a version manifest written back reads differently");
    json extended = written;
    extended["notes"] = json::array({ 1, "two" });
    Fuzz::check(UpdateManifest::decode(extended.dump()) == manifest, "an extra member changed the version manifest");
}

void checkSignedManifest(std::string_view input)
{
    const auto manifest = SignedManifest::decode(input);
    if (!manifest)
        return;
    Fuzz::check(UpdateInstallLayout::isVersionName(manifest->version), "a signed version that is no folder name");
    Fuzz::check(manifest->informationOnly() == (!manifest->url || !manifest->size || !manifest->sha256),
        "information only is not exactly a missing artifact member");
    json written { { "version", manifest->version } };
    if (manifest->url)
        written["url"] = *manifest->url;
    if (manifest->size)
        written["size"] = *manifest->size;
    if (manifest->sha256)
        written["sha256"] = *manifest->sha256;
    if (manifest->published)
        written["published"] = manifest->published->iso8601WithMicroseconds();
    const auto again = SignedManifest::decode(written.dump());
    Fuzz::check(again && again->version == manifest->version && again->url == manifest->url
            && again->size == manifest->size && again->sha256 == manifest->sha256
            && again->published == manifest->published,
        "a signed manifest written back reads differently");
    Fuzz::check(manifest->published || !manifest->isFresh(Support::Date::now()), "fresh without a published time");
}

void checkVersions(Fuzz::Reader& reader)
{
    const std::string_view a = reader.until('\n');
    const std::string_view b = reader.until('\n');
    const std::string_view c = reader.until('\n');
    for (const auto text : { a, b, c }) {
        const auto parts = UpdateChecker::parseVersion(text);
        for (const auto part : parts)
            Fuzz::check(part >= 0, "a negative version part");
        std::string printed;
        for (const auto part : parts)
            printed += (printed.empty() ? "" : ".") + std::to_string(part);
        Fuzz::check(
            UpdateChecker::parseVersion(printed) == parts, "a version printed from its parts reads differently");
        Fuzz::check(UpdateChecker::compareVersions(text, text) == 0, "a version not equal to itself");
    }
    const int ab = UpdateChecker::compareVersions(a, b);
    Fuzz::check(ab >= -1 && ab <= 1, "a comparison outside -1, 0 and 1");
    Fuzz::check(UpdateChecker::compareVersions(b, a) == -ab, "a comparison that is not antisymmetric");
    // A missing part counts as 0: the parts are compared at one length.
    auto pa = UpdateChecker::parseVersion(a);
    auto pb = UpdateChecker::parseVersion(b);
    const auto length = std::max(pa.size(), pb.size());
    pa.resize(length, 0);
    pb.resize(length, 0);
    Fuzz::check(ab == (pa < pb ? -1 : pb < pa ? 1 : 0), "a comparison that disagrees with the parts");
    if (ab <= 0 && UpdateChecker::compareVersions(b, c) <= 0)
        Fuzz::check(UpdateChecker::compareVersions(a, c) <= 0, "a comparison that is not transitive");
}

std::string encodeBase64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

void checkBase64(std::string_view input)
{
    const auto decoded = UpdateSignature::decodeBase64(input);
    const auto key = UpdateSignature::decodePublicKey(input);
    Fuzz::check(key.has_value() == (decoded && decoded->size() == 32), "a key decoded unless it is 32 bytes");
    if (!decoded)
        return;
    std::string_view trimmed = input;
    while (!trimmed.empty()
        && (trimmed.front() == ' ' || trimmed.front() == '\t' || trimmed.front() == '\n' || trimmed.front() == '\r'))
        trimmed.remove_prefix(1);
    while (!trimmed.empty()
        && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.remove_suffix(1);
    const std::size_t padding = trimmed.size() - trimmed.find_last_not_of('=') - 1;
    Fuzz::check(padding <= 2 && decoded->size() == trimmed.size() / 4 * 3 - padding,
        "base64 decoded to a length its text does not give");
    const auto encoded = encodeBase64(*decoded);
    Fuzz::check(encoded.size() == trimmed.size(), "base64 re-encoded to another length");
    Fuzz::check(UpdateSignature::decodeBase64(encoded) == decoded, "base64 re-encoded reads differently");
}

// One key pair for the whole run: signatures made here must verify for their message only.
struct Signer {
    Signer()
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        std::size_t length = publicKey.size();
        EVP_PKEY_get_raw_public_key(key, publicKey.data(), &length);
    }
    std::string sign(std::string_view message) const
    {
        std::string signature(64, '\0');
        std::size_t length = signature.size();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(message.data()), message.size());
        EVP_MD_CTX_free(context);
        return encodeBase64(signature);
    }
    EVP_PKEY* key = nullptr;
    UpdateSignature::PublicKey publicKey {};
};

void checkSignature(std::string_view input)
{
    static const Signer signer;
    const auto signature = signer.sign(input);
    Fuzz::check(UpdateSignature::verify(signer.publicKey, input, signature), "a good signature refused");
    Fuzz::check(UpdateSignature::verify(signer.publicKey, input, " " + signature + "\n"),
        "a good signature with white space at its ends refused");
    std::string changed(input);
    changed.push_back('\n');
    Fuzz::check(!UpdateSignature::verify(signer.publicKey, changed, signature), "a signature verified other bytes");
    if (!input.empty()) {
        changed = std::string(input);
        changed[changed.size() / 2] ^= 0x01;
        Fuzz::check(
            !UpdateSignature::verify(signer.publicKey, changed, signature), "a signature verified a changed byte");
    }
    // The input read as a signature of itself by the run's key: never accepted.
    Fuzz::check(!UpdateSignature::verify(signer.publicKey, input, input), "the input verified as its own signature");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = Fuzz::bytes(data, size);
    checkVersionManifest(input);
    checkSignedManifest(input);
    Fuzz::Reader reader(input);
    checkVersions(reader);
    checkBase64(input);
    checkSignature(input);
    return 0;
}
