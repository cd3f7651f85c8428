/*
 * Pins MD5 and single DES in ECB mode to known answers. Tables of cases drive the main checks:
 * results are turned into lower-case hex before they are compared, so a failure prints readable
 * digits. The other tests cover the edges: bytes that are not text, parity bits in the key, input
 * of the wrong size, and calls from several threads at once.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using namespace his::crypto;

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

struct Md5Case {
    const char* message;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case rfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesTheRfc1321Suite)
{
    for (const Md5Case& c : rfc1321)
        EXPECT_EQ(md5(QByteArray(c.message)).toHex(), QByteArray(c.digest)) << c.message;
}

TEST(Md5, DigestsBytesWithNulAndHighBytesWhole)
{
    // A NUL inside and bytes above 0x7f are data, not an end of text.
    EXPECT_EQ(md5(QByteArray("a\0b", 3)).toHex(), QByteArray("70350f6027bce3713f6b76473084309b"));
    // All four bytes are above 0x7f, so passing them through a text conversion on the way would
    // change the digest.
    EXPECT_EQ(md5(hex("d5c5c8fd")).toHex(), QByteArray("894152fff4f97e8fb2b8f304c5c56ebb"));
}

// All three fields are hex text. Plain and cipher have the same length, because each 8-byte block
// maps to one block and no padding is added: the 48-digit case is 24 bytes, or three blocks.
struct DesCase {
    const char* key;
    const char* plain;
    const char* cipher;
};

const DesCase desVectors[] = {
    // The classic worked example of the DES standard's walkthroughs.
    {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    // FIPS 81 appendix B, ECB mode: "Now is the time for all ".
    {"0123456789abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
     "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
    // NIST SP 800-17 variable-plaintext known answer under the weak key 0101...: weak keys are
    // not refused (key texts filled with NUL give them).
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
};

TEST(Des, EncryptsAndDecryptsPublishedVectors)
{
    for (const DesCase& c : desVectors) {
        EXPECT_EQ(desEcbEncrypt(hex(c.key), hex(c.plain)).toHex(), QByteArray(c.cipher)) << c.key << " " << c.plain;
        EXPECT_EQ(desEcbDecrypt(hex(c.key), hex(c.cipher)).toHex(), QByteArray(c.plain)) << c.key << " " << c.cipher;
    }
}

TEST(Des, IgnoresParityBitsOfTheKey)
{
    EXPECT_EQ(desEcbEncrypt(hex("0000000000000000"), hex("8000000000000000")).toHex(), QByteArray("95f8a5e5dd31d900"));
    // This key differs from 133457799bbcdff1 in the lowest bit of three bytes: 13 became 12, 9b
    // became 9a and f1 became f0. DES does not use that bit of a key byte, so the cipher text is
    // the one in the table.
    EXPECT_EQ(desEcbEncrypt(hex("123457799abcdff0"), hex("0123456789abcdef")).toHex(), QByteArray("85e813540f0ab405"));
}

TEST(Des, RefusesPartBlocksAndKeysOfTheWrongSize)
{
    // Empty input is zero whole blocks, so it passes the size rule and gives an empty result. An
    // added padding block would show up here.
    EXPECT_TRUE(desEcbEncrypt(QByteArray(8, 'k'), QByteArray()).isEmpty());
    EXPECT_THROW(desEcbEncrypt(QByteArray(8, 'k'), QByteArray(7, 'x')), CryptoError);
    EXPECT_THROW(desEcbDecrypt(QByteArray(8, 'k'), QByteArray(9, 'x')), CryptoError);
    EXPECT_THROW(desEcbEncrypt(QByteArray(7, 'k'), QByteArray(8, 'x')), CryptoError);
    // A double-length key is refused as well, not cut down to its first eight bytes.
    EXPECT_THROW(desEcbEncrypt(QByteArray(16, 'k'), QByteArray(8, 'x')), CryptoError);
}

TEST(Crypto, GivesTheSameResultsFromManyThreadsAtOnce)
{
    // The workers count mismatches instead of asserting, and the counter is atomic because eight
    // threads may add to it together. It is read after the joins, when all 8 x 200 x 2 = 3200
    // results have been compared.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 200; ++i) {
                if (desEcbEncrypt(hex("133457799bbcdff1"), hex("0123456789abcdef")).toHex() != "85e813540f0ab405")
                    ++wrong;
                if (md5("abc").toHex() != "900150983cd24fb0d6963f7d28e17f72")
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
