#pragma once
#include <string>

namespace testnet {

struct CertFiles {
    std::string cert, key;  // PEM files
};

// Writes a fresh self-signed certificate and its key into dir, valid for the subject alternative
// names in san (OpenSSL's form, e.g. "IP:127.0.0.1,DNS:localhost").
CertFiles MakeSelfSignedCert(const std::string& dir, const std::string& name, const std::string& san);

}  // namespace testnet
