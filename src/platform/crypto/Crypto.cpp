/*
 * Wraps OpenSSL's MD5 and DES in functions that take and return byte arrays and throw CryptoError
 * on failure. The first call that needs an algorithm builds the shared Library, which later calls
 * only read. Each operation creates its own context, freed by a unique_ptr on every way out, so
 * calls share no changing state.
 */
#include "Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <string>

namespace his::crypto {

namespace {

// Adds the oldest queued OpenSSL error, if there is one, to the caller's words. The queue is then
// emptied so that a leftover entry cannot be reported with a later failure.
std::string opensslError(const char* what)
{
    std::string text = what;
    if (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

// The private library context with its two providers and the two algorithms fetched once.
// Fetched algorithms are immutable and may be shared between threads.
class Library {
public:
    Library()
    {
        m_ctx = OSSL_LIB_CTX_new();
        if (!m_ctx)
            throw CryptoError(opensslError("cannot create an OpenSSL library context"));
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        if (!m_legacy || !m_default) {
            // A constructor that throws gets no destructor call, so release() must run here. The
            // message is built first, while the error queue still holds the cause.
            const std::string text = opensslError("cannot load the OpenSSL \"legacy\" and \"default\" providers");
            release();
            throw CryptoError(text);
        }
        m_md5 = EVP_MD_fetch(m_ctx, "MD5", nullptr);
        m_des = EVP_CIPHER_fetch(m_ctx, "DES-ECB", nullptr);
        if (!m_md5 || !m_des) {
            const std::string text = opensslError("MD5 or DES-ECB is not available from OpenSSL");
            release();
            throw CryptoError(text);
        }
    }
    ~Library() { release(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const EVP_MD* md5() const { return m_md5; }
    const EVP_CIPHER* des() const { return m_des; }

private:
    // Frees in reverse order of creation: algorithms, then providers, then the context they live
    // in. It also copes with a half-built object, as members not yet set are null.
    void release()
    {
        EVP_CIPHER_free(m_des);
        EVP_MD_free(m_md5);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
        OSSL_LIB_CTX_free(m_ctx);
        m_des = nullptr;
        m_md5 = nullptr;
        m_default = m_legacy = nullptr;
        m_ctx = nullptr;
    }

    OSSL_LIB_CTX* m_ctx = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_MD* m_md5 = nullptr;
    EVP_CIPHER* m_des = nullptr;
};

const Library& library()
{
    // A function-local static is initialised once even when threads race to it; a failed
    // initialisation is retried at the next call.
    static const Library lib;
    return lib;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

QByteArray des(const QByteArray& key, const QByteArray& data, bool encrypt)
{
    // Checked before the call because OpenSSL gets only a pointer to the key and reads 8 bytes
    // from it whatever the array's size.
    if (key.size() != 8)
        throw CryptoError("a DES key has 8 bytes");
    if (data.size() % 8 != 0)
        throw CryptoError("DES data must be a whole number of 8-byte blocks");
    // Returns before library() is called, so empty data does not load the providers.
    if (data.isEmpty())
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !EVP_CipherInit_ex2(ctx.get(), library().des(), reinterpret_cast<const unsigned char*>(key.constData()),
                                    nullptr, encrypt ? 1 : 0, nullptr))
        throw CryptoError(opensslError("DES initialisation failed"));
    // Padding is on by default: encryption would add a block, turning 16 bytes into 24, and
    // decryption would expect padding to strip.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // Leaves room for one block beyond the input, which OpenSSL may ask of an output buffer;
    // resize() below cuts it to the bytes really written.
    QByteArray out(data.size() + 8, Qt::Uninitialized);
    int written = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()))
        || !EVP_CipherFinal_ex(ctx.get(), o + written, &tail))
        throw CryptoError(opensslError("DES failed"));
    out.resize(written + tail);
    return out;
}

} // namespace

QByteArray md5(const QByteArray& data)
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!ctx || !EVP_DigestInit_ex2(ctx.get(), library().md5(), nullptr)
        || !EVP_DigestUpdate(ctx.get(), data.constData(), size_t(data.size()))
        || !EVP_DigestFinal_ex(ctx.get(), digest, &size))
        throw CryptoError(opensslError("MD5 failed"));
    // The buffer has room for the largest digest, so the length comes from size, which is 16 for
    // MD5.
    return QByteArray(reinterpret_cast<const char*>(digest), int(size));
}

QByteArray desEcbEncrypt(const QByteArray& key, const QByteArray& data)
{
    return des(key, data, true);
}

QByteArray desEcbDecrypt(const QByteArray& key, const QByteArray& data)
{
    return des(key, data, false);
}

} // namespace his::crypto
