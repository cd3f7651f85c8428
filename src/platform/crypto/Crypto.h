#pragma once

#include <QByteArray>
#include <stdexcept>

// MD5 and single DES over libcrypto. DES lives in OpenSSL's "legacy" provider, which is loaded
// together with "default" into a private library context, so the process's default context
// (and its MD5 and SHA) stays as it is. The context is created once, on first use, and every
// routine may run on any thread.
namespace his::crypto {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 16-byte MD5 digest (RFC 1321) of the bytes.
QByteArray md5(const QByteArray& data);

// Single DES (FIPS 46) in electronic code book mode without padding: the key has exactly
// 8 bytes (parity bits ignored) and the data a whole number of 8-byte blocks; callers pad.
QByteArray desEcbEncrypt(const QByteArray& key, const QByteArray& data);
QByteArray desEcbDecrypt(const QByteArray& key, const QByteArray& data);

} // namespace his::crypto
