/*
 * Writes an installation file at the workstation's path and checks how its constants reach the
 * password functions. Both stored forms, the hash and the first login entries are derived from
 * that file, and a later call sees a rewritten file without any reload step. Good values must
 * change the results and still decode; a bad value must stop the functions with an error that does
 * not repeat it.
 */
#include "session/Installation.h"
#include "session/PasswordForms.h"
#include "support/Fixtures.h"
#include "platform/core/Workstation.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::session;

namespace {

class InstallationFile : public test::AppTest {
protected:
    // Replaces the whole file, so no key from an earlier write remains. The file closes at the end
    // of the function, before the next read. A failed assertion leaves this helper but not the
    // calling test.
    void write(const QByteArray& content)
    {
        QFile f(workstation::filePath(QLatin1String(InstallationFileName)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

TEST_F(InstallationFile, OverridesTheDefaultsAndEveryFormFollows)
{
    // Taken before the file is written; afterwards there would be no default results to compare
    // with.
    const QString defaultEncoding = session::EncodePassword(QStringLiteral("HOSP01"), QStringLiteral("secret"));
    const QString defaultLegacy = session::LegacyEncodePassword(QStringLiteral("Password1234!"));
    const QString defaultHash = session::HashPassword(1001, QStringLiteral("abc"));
    // The layout is deliberately uneven: a byte order mark, a comment, CRLF ends, a section and
    // key in lower case, blanks around "=" and an unknown section. None of this may prevent
    // reading.
    write("\xEF\xBB\xBF; site constants\r\n"
          "[passwords]\r\n"
          "deskeytext = Zq8!mW2#pL5$vN\r\n"
          "LegacyKeyText=K7@x2Rf9\r\n"
          "EmptyPasswordText=0123456789\r\n"
          "LegacyPermutation5=54321\r\n"
          "LegacyPermutation4=4321\r\n"
          "LegacyPermutation3=321\r\n"
          "[Site]\r\n"
          "Anything=else\r\n"
          "[Bootstrap]\r\n"
          "UserName=his_boot\r\n"
          "Password=Boot-Pass-2026\r\n"
          "UserNameKeyText=Ab3$eF7\r\n"
          "PasswordKeyText=Hj9&kL2\r\n");
    const session::Installation in = session::installation();
    EXPECT_EQ(in.desKeyText, QStringLiteral("Zq8!mW2#pL5$vN"));
    EXPECT_EQ(in.legacyPermutation5, QStringLiteral("54321"));

    const QString encoded = session::EncodePassword(QStringLiteral("HOSP01"), QStringLiteral("secret"));
    // Compares just the part before the first "====", which must depend on the configured key
    // text.
    EXPECT_NE(encoded.section(QStringLiteral("===="), 0, 0), defaultEncoding.section(QStringLiteral("===="), 0, 0));
    EXPECT_EQ(session::DecodePassword(encoded).plainText, QStringLiteral("secret"));
    EXPECT_NE(session::HashPassword(1001, QStringLiteral("abc")), defaultHash);
    const QString legacy = session::LegacyEncodePassword(QStringLiteral("Password1234!"));
    EXPECT_NE(legacy, defaultLegacy);
    EXPECT_EQ(session::LegacyDecodePassword(legacy), QStringLiteral("Password1234!"));
    // EmptyPasswordText stands for an empty password in the legacy form, so encoding that text
    // decodes to an empty string.
    EXPECT_EQ(session::LegacyDecodePassword(session::LegacyEncodePassword(QStringLiteral("0123456789"))), QString());

    const session::FirstLoginEntries entries = session::defaultFirstLoginEntries();
    EXPECT_EQ(session::DecodePassword(entries.firstName).plainText, QStringLiteral("his_boot"));
    // Decoding also returns the key text, which shows that name and password were each encoded
    // with their own configured key.
    EXPECT_EQ(session::DecodePassword(entries.firstName).keyText, QStringLiteral("Ab3$eF7"));
    EXPECT_EQ(session::DecodePassword(entries.firstPass).plainText, QStringLiteral("Boot-Pass-2026"));
    EXPECT_EQ(session::DecodePassword(entries.firstPass).keyText, QStringLiteral("Hj9&kL2"));
}

TEST_F(InstallationFile, ABadValueFailsClearlyWithoutShowingIt)
{
    // Each row breaks one rule and leaves the other keys out. Lengths are exact: 14 characters for
    // DesKeyText, 8 for LegacyKeyText, 10 digits for EmptyPasswordText and 7 for the two bootstrap
    // keys. A permutation uses the digits from 1 up to its length once each, so "120" fails
    // because of the 0.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Passwords", "DesKeyText", "Zq8!mW2#pL5$v"},          // 13 characters
        {"Passwords", "DesKeyText", "Zq8!mW2 pL5$vN"},         // a blank inside
        {"Passwords", "LegacyKeyText", "K7@x2Rf9Q"},
        {"Passwords", "EmptyPasswordText", "01234x6789"},
        {"Passwords", "EmptyPasswordText", "012345678"},
        {"Passwords", "LegacyPermutation5", "12245"},          // not a permutation
        {"Passwords", "LegacyPermutation5", "1234"},
        {"Passwords", "LegacyPermutation4", "1235"},
        {"Passwords", "LegacyPermutation3", "120"},
        {"Bootstrap", "UserNameKeyText", "Ab3$eF7g"},
        {"Bootstrap", "PasswordKeyText", "Hj9&kL"},
        {"Bootstrap", "UserName", ""},
        {"Bootstrap", "Password", "Boot-Pass-2026-Boot-Pass-2026"},   // over 24 bytes
    };
    for (const Case& c : cases) {
        write(QByteArray("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
        try {
            session::installation();
            ADD_FAILURE() << c.key << "=" << c.value << " was accepted";
        } catch (const session::InstallationError& e) {
            const QString text = QString::fromStdString(e.what());
            EXPECT_TRUE(text.contains(QLatin1String(c.key))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(InstallationFileName))) << text.toStdString();
            // An empty value is contained in any string, so this check would fail for it whatever
            // the message says.
            if (*c.value) {
                EXPECT_FALSE(text.contains(QLatin1String(c.value))) << text.toStdString();
            }
        }
        // no stored form is written or read with a bad constant
        EXPECT_THROW(session::EncodePassword(QStringLiteral("HOSP01"), QStringLiteral("secret")), InstallationError) << c.key;
        // Also expected for the Bootstrap rows, whose values this function does not need: one bad
        // constant makes the whole file unusable.
        EXPECT_THROW(session::LegacyEncodePassword(QStringLiteral("abc")), InstallationError) << c.key;
    }
}

// An unknown key within a known section is refused, while a whole unknown section was accepted
// above.
TEST_F(InstallationFile, AMistypedKeyOrLineIsRefused)
{
    write("[Passwords]\nDesKey=Zq8!mW2#pL5$vN\n");
    EXPECT_THROW(session::installation(), InstallationError);
    write("[Passwords]\nZq8!mW2#pL5$vN\n");
    try {
        session::installation();
        ADD_FAILURE() << "a line without a key was accepted";
    } catch (const session::InstallationError& e) {
        // Looks for the first four characters, so a message quoting just part of the line is
        // caught too.
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QStringLiteral("Zq8!"))) << e.what();
    }
}

} // namespace
