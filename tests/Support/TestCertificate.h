#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestPeers {

// A certificate and its private key, in PEM.
struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // A fresh self-signed certificate (P-256 key, valid for a day) for the given subject
    // alternative names, in OpenSSL's notation ("DNS:localhost", "IP:127.0.0.1").
    static TestCertificate selfSigned(
        const std::vector<std::string>& subjectAltNames = { "DNS:localhost", "IP:127.0.0.1" });
    // Writes the certificate (not the key) to a file, for a client to trust it.
    void writeCertificate(const std::filesystem::path& file) const;
};

} // namespace TestPeers
