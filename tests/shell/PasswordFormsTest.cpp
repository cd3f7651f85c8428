/*
 * Pins the text forms that passwords are stored and passed in: DES as hex, MD5, the two-part
 * encoding, the hash keyed by employee number and the legacy form. Fixed vectors catch a change of
 * output that a round trip alone would miss, since encoder and decoder could drift together and
 * leave stored values unreadable. The remaining tests cover the edges: length limits, trimming,
 * NUL characters, GBK bytes and malformed input. Refusals are compared by their exact wording.
 */
#include "session/Installation.h"
#include "session/PasswordForms.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <set>

using namespace his;
using namespace his::session;

namespace {

// Vectors computed once outside the program (openssl enc -des-ecb, Python's hashlib and base64)
// with the installation's default constants.
class PasswordForms : public test::AppTest {};

// Runs f and hands back the exception's text. A call that does not throw yields "(no error)", so a
// missing refusal fails the comparison with a readable message; anything not derived from
// std::exception passes through.
template <typename F>
std::string errorText(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// A string of length one holding U+0000, which is not the same as an empty QString.
QString nul()
{
    return QString(QChar(0));
}

TEST_F(PasswordForms, DesEncryptHexFillsTextAndKeyWithNulAndGivesLowerCaseHex)
{
    // Output length follows from filling up to blocks of eight bytes: "abc" becomes one block of
    // 16 hex digits, the 24-byte sentence three blocks or 48 digits, and an empty text no block at
    // all.
    struct Case {
        QString text, key, hex;
    } cases[] = {
        {"abc", "key", "c44c70eadc715a3d"},
        // only the first eight bytes of the key text are the key
        {"Now is the time for all ", "01234567XYZ", "9a8836c3209081ed369a03f8b488a2ef3c85885f76d95430"},
        {"Now is the time for all ", "01234567", "9a8836c3209081ed369a03f8b488a2ef3c85885f76d95430"},
        // texts enter as GBK bytes
        {QStringLiteral("张三"), QStringLiteral("密钥"), "3c18f73ba0ca0541"},
        {"", "key", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session::DesEncryptHex(c.text, c.key), c.hex) << c.text.toStdString();
        EXPECT_EQ(session::DesDecryptHex(c.hex, c.key), c.text) << c.text.toStdString();
        EXPECT_EQ(session::DesDecryptHex(c.hex.toUpper(), c.key), c.text) << c.text.toStdString();
    }
}

TEST_F(PasswordForms, DesRoutinesRefuseInTheirOwnWords)
{
    // Decoding drops NULs at the end as filling, so a text that really ends in one could not come
    // back and is refused.
    EXPECT_EQ(errorText([] { session::DesEncryptHex(QStringLiteral("abc") + nul(), QStringLiteral("key")); }),
              "Error: the last char is NULL char.");
    EXPECT_EQ(errorText([] { session::DesDecryptHex(QStringLiteral("c44c70eadc715a3g"), QStringLiteral("key")); }),
              "Error: not a Hex String");
    // A blank between the digits is not skipped; it counts as a character that is no hex digit.
    EXPECT_EQ(errorText([] { session::DesDecryptHex(QStringLiteral("c44c70ea dc715a3d"), QStringLiteral("key")); }),
              "Error: not a Hex String");
    // A NUL inside the text is data.
    const QString inner = QStringLiteral("a") + nul() + QStringLiteral("b");
    // Here the last character is "b", so the NUL before it cannot be taken for filling.
    EXPECT_EQ(session::DesDecryptHex(session::DesEncryptHex(inner, QStringLiteral("key")), QStringLiteral("key")), inner);
}

TEST_F(PasswordForms, DesDecryptHexIgnoresAPartBlockAndDropsTrailingNuls)
{
    // 16 digits make the whole block; the seven after it are too few for another and are passed
    // over without an error.
    EXPECT_EQ(session::DesDecryptHex(QStringLiteral("c44c70eadc715a3d0123abc"), QStringLiteral("key")), QStringLiteral("abc"));
    // With 15 digits there is no whole block, so the result is empty.
    EXPECT_EQ(session::DesDecryptHex(QStringLiteral("c44c70eadc715a3"), QStringLiteral("key")), QString());
}

TEST_F(PasswordForms, Md5HexDigestsTheGbkBytesInLowerCase)
{
    EXPECT_EQ(session::Md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(session::Md5Hex(QStringLiteral("message digest")), QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0"));
    // Pins the character set: the same two characters as UTF-8 bytes would give another digest.
    EXPECT_EQ(session::Md5Hex(QStringLiteral("张三")), QStringLiteral("894152fff4f97e8fb2b8f304c5c56ebb"));
}

TEST_F(PasswordForms, EncodePasswordMatchesPinnedVectorsAndDecodesBack)
{
    // Layout is the key part, "====", the text pieces and "++++", all hex in upper case. An empty
    // key leaves the key part empty, so the text then begins with "====".
    struct Case {
        QString key, plain, encoded;
    } cases[] = {
        {"HOSP01", "secret", "95D00BB65729EBDC====7434278D266A30E0++++"},
        {"12345678", "abcdefghijklmnopqrstuvwx",
         "3D38A9319E921D3E====E021C21A4F577CF231102C543A4CBA5E8AD2AF5963152CFD++++"},
        {"", "abc", "====83D5C78EA02686A2++++"},
        {QStringLiteral("院01"), QStringLiteral("张三丰密码"), "B5A29D7D1530DCA2====EC1712070D974E12125455DA54F45F67++++"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session::EncodePassword(c.key, c.plain), c.encoded) << c.plain.toStdString();
        // Decoding takes no key, because the key text is itself recovered from the first part.
        const session::DecodedPassword d = session::DecodePassword(c.encoded);
        EXPECT_EQ(d.keyText, c.key);
        EXPECT_EQ(d.plainText, c.plain);
    }
}

TEST_F(PasswordForms, EncodePasswordCutsPiecesAndTrims)
{
    const QString key = QStringLiteral("HOSP01");
    const QString keyPart = QStringLiteral("95D00BB65729EBDC");
    // a key text over eight bytes gives nothing, also when its characters are Chinese
    EXPECT_EQ(session::EncodePassword(QStringLiteral("123456789"), QStringLiteral("abc")), QString());
    // Five characters, but ten bytes in GBK: the limit of eight counts bytes.
    EXPECT_EQ(session::EncodePassword(QStringLiteral("院院院院院"), QStringLiteral("abc")), QString());
    // An empty password still gives the key part and both marks, unlike a key that is too long,
    // which gives an empty string.
    EXPECT_EQ(session::EncodePassword(key, QString()), keyPart + QStringLiteral("====++++"));
    EXPECT_EQ(session::EncodePassword(QStringLiteral(" HOSP01 "), QStringLiteral("  secret\t")),
              session::EncodePassword(key, QStringLiteral("secret")));
    // One character over the limit of 24, so the final "y" is dropped without an error.
    const QString chars25 = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(session::EncodePassword(key, chars25), session::EncodePassword(key, chars25.left(24)));
    EXPECT_EQ(session::DecodePassword(session::EncodePassword(key, chars25)).plainText, chars25.left(24));
    // cut to 24 and trimmed again
    EXPECT_EQ(session::EncodePassword(key, QStringLiteral("abcdefghijklmnopqrstuvw xyz")),
              session::EncodePassword(key, QStringLiteral("abcdefghijklmnopqrstuvw")));

    // 16 hex digits per piece of up to eight bytes
    const struct {
        int length;
        int middle;
    } pieces[] = {{1, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 48}, {24, 48}};
    // For example, 9 letters need two pieces, which gives 16 + 4 + 32 + 4 = 56 characters.
    for (const auto& p : pieces) {
        const QString plain = chars25.left(p.length);
        const QString encoded = session::EncodePassword(key, plain);
        EXPECT_EQ(encoded.size(), 16 + 4 + p.middle + 4) << p.length;
        EXPECT_EQ(session::DecodePassword(encoded).plainText, plain) << p.length;
    }
    // a Chinese character counts two bytes: "张三丰密码" is ten bytes, two pieces
    EXPECT_EQ(session::EncodePassword(key, QStringLiteral("张三丰密码")).size(), 16 + 4 + 32 + 4);
}

TEST_F(PasswordForms, EncodingRefusesAPieceEndingInNulAndDecodingRefusesNonHex)
{
    EXPECT_EQ(errorText([] {
                  // The text ends in "h", but its first piece of eight bytes ends in the NUL. The
                  // refusal therefore works on each piece and not on the text as a whole.
                  session::EncodePassword(QStringLiteral("K"), QStringLiteral("abcdefg") + nul() + QStringLiteral("h"));
              }),
              "Error: the last char is NULL char.");
    EXPECT_EQ(errorText([] { session::DecodePassword(QStringLiteral("95D00BB65729EBDX====7434278D266A30E0++++")); }),
              "Error: not a Hex String");
}

TEST_F(PasswordForms, HashPasswordKeysWithTheLastEightDigitsOfTheEmployeeNumber)
{
    EXPECT_EQ(session::HashPassword(1001, QStringLiteral("abc")), QStringLiteral("C9D2890D98934B655128557D7BBA96FA"));
    EXPECT_EQ(session::HashPassword(123456789, QStringLiteral("pw")), QStringLiteral("8164DBB2DDAE9772028721DFFB2C66BD"));
    // Only the last eight digits count, so 123456789 and 23456789 share one hash for the same
    // password.
    EXPECT_EQ(session::HashPassword(123456789, QStringLiteral("pw")), session::HashPassword(23456789, QStringLiteral("pw")));
    EXPECT_NE(session::HashPassword(1002, QStringLiteral("abc")), session::HashPassword(1001, QStringLiteral("abc")));
}

TEST_F(PasswordForms, LegacyFormMatchesPinnedVectors)
{
    // No "=" filling is written: the last row's four GBK bytes take six Base64 characters. The
    // empty password does not encode to an empty text.
    struct Case {
        QString plain, encoded;
    } cases[] = {
        {"abc", "9yki"},
        {"", "JjLX19FZ4mweAy"},
        {"Password1234!", "u0zi70Cfh3hXg38LiH"},
        {QStringLiteral("口令"), "QTV6CQ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session::LegacyEncodePassword(c.plain), c.encoded) << c.plain.toStdString();
        EXPECT_EQ(session::LegacyDecodePassword(c.encoded), c.plain) << c.plain.toStdString();
    }
}

TEST_F(PasswordForms, LegacyFormRoundTripsEveryLastGroupSize)
{
    // Lengths 0..20 give Base64 texts whose last group has 1 to 5 characters.
    const QString source = QStringLiteral("Pa5$wOrd-9zQ!xY7&kLm~");
    // Collects the group sizes met, so that the check after the loop fails if the lengths no
    // longer reach all five.
    std::set<qsizetype> lastGroups;
    for (int n = 0; n <= 20; ++n) {
        const QString plain = source.left(n);
        const QString encoded = session::LegacyEncodePassword(plain);
        // Gives 1 to 5 instead of 0 to 4: a text of 10 characters ends in a group of 5, one of 11
        // in a group of 1.
        lastGroups.insert((encoded.size() - 1) % 5 + 1);
        EXPECT_EQ(session::LegacyDecodePassword(encoded), plain) << n;
    }
    EXPECT_EQ(lastGroups, (std::set<qsizetype>{1, 2, 3, 4, 5}));
    EXPECT_EQ(session::LegacyDecodePassword(session::LegacyEncodePassword(QStringLiteral("张三丰的密码"))), QStringLiteral("张三丰的密码"));
}

TEST_F(PasswordForms, LegacyFormOfTheEmptyPasswordIsTheEmptyPasswordText)
{
    // This text stands in for the empty password, so a password equal to it also decodes to empty.
    const QString emptyText = session::installation().emptyPasswordText;
    EXPECT_EQ(session::LegacyEncodePassword(QString()), session::LegacyEncodePassword(emptyText));
    EXPECT_EQ(session::LegacyDecodePassword(session::LegacyEncodePassword(emptyText)), QString());
    EXPECT_EQ(session::LegacyDecodePassword(QString()), QString());
    EXPECT_THROW(session::LegacyDecodePassword(QStringLiteral("!!!!")), PasswordFormError);
    // Five characters leave one over after a group of four, and a single Base64 character carries
    // too few bits for a byte.
    EXPECT_THROW(session::LegacyDecodePassword(QStringLiteral("9yki9")), PasswordFormError);
}

// The shape of the text decides whether it is decoded. Clear text that merely resembles the
// encoding must come back unchanged: the look-alikes lack the end mark, use lower case, have 15
// digits in the key part or hold a letter that is no hex digit.
TEST_F(PasswordForms, AutoLoginPasswordTakesClearTextOrTheEncoding)
{
    EXPECT_EQ(session::autoLoginPassword(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(session::autoLoginPassword(QString()), QString());
    EXPECT_EQ(session::autoLoginPassword(QStringLiteral("95D00BB65729EBDC====7434278D266A30E0++++")), QStringLiteral("secret"));
    // Blanks around the encoding are ignored, and an empty key part is accepted.
    EXPECT_EQ(session::autoLoginPassword(QStringLiteral(" ====83D5C78EA02686A2++++ ")), QStringLiteral("abc"));
    EXPECT_EQ(session::autoLoginPassword(session::EncodePassword(QStringLiteral("K1"), QStringLiteral("abcdefghijklmnopqrstuvwx"))),
              QStringLiteral("abcdefghijklmnopqrstuvwx"));
    // look-alikes stay clear text
    for (const char* clear : {"95D00BB65729EBDC====7434278D266A30E0", "95d00bb65729ebdc====7434278d266a30e0++++",
                              "95D00BB65729EBD====7434278D266A30E0++++", "====++++x"})
        EXPECT_EQ(session::autoLoginPassword(QString::fromLatin1(clear)), QString::fromLatin1(clear));
}

TEST_F(PasswordForms, DefaultFirstLoginEntriesDecodeToTheBootstrapAccount)
{
    // Both the encoded entries and what they decode to are pinned, so a change in the entries or
    // in the encoding shows up here. Each entry carries a key text of its own.
    const session::FirstLoginEntries entries = session::defaultFirstLoginEntries();
    EXPECT_EQ(entries.firstName, QStringLiteral("CE0D210F6CA500A0====563CC504A76B174E++++"));
    EXPECT_EQ(entries.firstPass, QStringLiteral("DE2EE09FC61D9709====EF087CBA4E166682++++"));
    const session::DecodedPassword name = session::DecodePassword(entries.firstName);
    const session::DecodedPassword pass = session::DecodePassword(entries.firstPass);
    EXPECT_EQ(name.plainText, QStringLiteral("scott"));
    EXPECT_EQ(name.keyText, QStringLiteral("se03W!p"));
    EXPECT_EQ(pass.plainText, QStringLiteral("tiger"));
    EXPECT_EQ(pass.keyText, QStringLiteral("-BpnQCi"));
}

} // namespace
