#pragma once

#include <QString>
#include <stdexcept>

// The stored forms of secret text: the DES/MD5 encoding (schema password, bootstrap account),
// the password hash derived from it (operator passwords) and the older scrambled form that is
// still read. Texts enter DES and MD5 as GBK bytes; lengths count those bytes. The constants
// come from the installation settings (Installation.h).
namespace his::session {

// A refusal of the DES routines, with the system's own words as what().
class PasswordFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Single DES, ECB, under the first eight bytes of the key text (NUL-filled); the text NUL-filled
// to whole blocks; lower-case hex. Throws "Error: the last char is NULL char." for a text ending in NUL.
QString DesEncryptHex(const QString& text, const QString& keyText);
// Hex (either case) to bytes, every whole block decrypted, trailing NULs removed. Throws
// "Error: not a Hex String".
QString DesDecryptHex(const QString& hex, const QString& keyText);
// 32 lower-case hex digits of the MD5 digest of the text.
QString Md5Hex(const QString& text);

// Key part, "====", the plain text's pieces of up to 8 bytes, "++++"; empty for a key text over 8 bytes.
QString EncodePassword(const QString& keyText, const QString& plainText);
struct DecodedPassword {
    QString keyText;
    QString plainText;
};
DecodedPassword DecodePassword(const QString& encoded);
// Upper-case MD5 of the encoding of the password under the employee number modulo 100000000.
QString HashPassword(qint64 employeeNo, const QString& password);

QString LegacyEncodePassword(const QString& plainText);
// Throws PasswordFormError for a text that is not the legacy form.
QString LegacyDecodePassword(const QString& encoded);

// Whether a text has the shape of the DES/MD5 encoding (as EncodePassword writes it).
bool isEncodedPassword(const QString& text);
// Login.INI AUTOPASS: older files hold the password in clear, newer ones its DES/MD5 encoding.
QString autoLoginPassword(const QString& stored);

} // namespace his::session
