/*
 * Converts passwords between clear text and two stored forms, working on GBK bytes inside and on
 * QString at the public functions. The newer form carries its own key: the key text is encrypted
 * under the installation's key, and its MD5 then keys the password pieces, so decoding must
 * recover the key part first. The legacy form adds key bytes, writes Base64 and shuffles it in
 * small groups; decoding runs those steps backwards. Both need the same installation constants at
 * encoding and decoding.
 */
#include "session/PasswordForms.h"

#include "session/Installation.h"
#include "platform/core/Text.h"
#include "platform/crypto/Crypto.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace his::session {

namespace {

// Blanks and control characters leave both ends, as the stored forms were trimmedBytes. GBK's
// multi-byte characters never hold such a byte, so none is cut.
QByteArray trimmedBytes(QByteArray b)
{
    // The casts to uchar matter: where char is signed, GBK bytes from 0x80 up would be negative
    // and be cut as blanks.
    qsizetype begin = 0, end = b.size();
    while (begin < end && uchar(b[begin]) <= 0x20)
        ++begin;
    while (end > begin && uchar(b[end - 1]) <= 0x20)
        --end;
    return b.mid(begin, end - begin);
}

QByteArray cutAtNul(const QByteArray& b)
{
    const qsizetype nul = b.indexOf('\0');
    return nul < 0 ? b : b.left(nul);
}

QByteArray desKey(const QByteArray& keyText)
{
    // Always gives eight bytes: a three-byte key gains five NULs, a longer one loses everything
    // after the eighth byte.
    QByteArray key = keyText.left(8);
    key.append(8 - key.size(), '\0');
    return key;
}

// Lower-case hex of the NUL-filled blocks.
QByteArray desEncryptHex(const QByteArray& text, const QByteArray& keyText)
{
    // Decryption strips trailing NULs as filling, so a text that ends in one could not be
    // restored.
    if (!text.isEmpty() && text.back() == '\0')
        throw PasswordFormError("Error: the last char is NULL char.");
    // Ten bytes grow to sixteen and give 32 hex digits; an empty text stays empty and gives no
    // digits.
    QByteArray data = text;
    if (data.size() % 8 != 0)
        data.append(8 - data.size() % 8, '\0');
    return crypto::desEcbEncrypt(desKey(keyText), data).toHex();
}

QByteArray desDecryptHex(QStringView hex, const QByteArray& keyText)
{
    for (QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            throw PasswordFormError("Error: not a Hex String");
    // A lone last digit and a part block are ignored.
    QByteArray bytes = QByteArray::fromHex(hex.left(hex.size() / 2 * 2).toLatin1());
    bytes.truncate(bytes.size() / 8 * 8);
    QByteArray plain = crypto::desEcbDecrypt(desKey(keyText), bytes);
    while (!plain.isEmpty() && plain.back() == '\0')
        plain.chop(1);
    return plain;
}

QByteArray md5Hex(const QByteArray& bytes)
{
    return crypto::md5(bytes).toHex();
}

QByteArray encode(const Installation& in, const QByteArray& keyText, QByteArray plain)
{
    if (keyText.size() > 8)
        return {};
    QByteArray out = desEncryptHex(keyText, in.desKeyText.toLatin1()).toUpper() + "====";
    // The cut at 24 bytes can leave a blank at the new end, hence the second trimming.
    if (plain.size() > 24)
        plain = trimmedBytes(plain.left(24));
    // The digest has 32 hex characters, of which desKey uses the first eight.
    const QByteArray pieceKey = md5Hex(keyText).toUpper();
    // The first piece stands outside the loop and may be empty. Ten bytes become pieces of eight
    // and two, each written as 16 digits.
    out += desEncryptHex(plain.left(8), pieceKey).toUpper();
    for (qsizetype at = 8; at < plain.size(); at += 8)
        out += desEncryptHex(plain.mid(at, 8), pieceKey).toUpper();
    return out + "++++";
}

// Undoes (or applies) the permutations of the groups of five, and of a last group of four or three.
QByteArray permuteGroups(const Installation& in, const QByteArray& text, bool undo)
{
    // Each permutation must hold the digits 1 to n once, or positions would be lost or fall
    // outside the group. With "31245", applying puts character 3 first, and undoing puts the first
    // character back in place 3. Twelve characters form groups of 5, 5 and 2.
    QByteArray out = text;
    for (qsizetype start = 0; start < text.size(); start += 5) {
        const qsizetype n = std::min<qsizetype>(5, text.size() - start);
        if (n < 3)
            break;   // a last group of one or two stays as it is
        const QString& perm = n == 5 ? in.legacyPermutation5 : n == 4 ? in.legacyPermutation4 : in.legacyPermutation3;
        for (qsizetype j = 0; j < n; ++j) {
            const qsizetype from = perm[j].unicode() - u'1';
            if (undo)
                out[start + from] = text[start + j];
            else
                out[start + j] = text[start + from];
        }
    }
    return out;
}

// Key positions 2, 3, ..., 7, 1, 2, ...: the eighth character is never used.
char legacyKeyByte(const QByteArray& key, qsizetype i)
{
    // The key needs at least seven bytes. Index 0 takes key[1], index 5 takes key[6] and index 6
    // wraps to key[0].
    return key[(i + 1) % 7];
}

std::optional<QByteArray> legacyDecode(const Installation& in, const QString& encoded)
{
    for (QChar c : encoded)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    // The shuffle is undone before the "=" signs return, because LegacyEncodePassword shuffles the
    // Base64 text without them; adding them first would change the last group.
    QByteArray base64 = permuteGroups(in, encoded.toLatin1(), true);
    if (base64.size() % 4 != 0)
        base64.append(4 - base64.size() % 4, '=');
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QByteArray b = *decoded;
    const QByteArray key = in.legacyKeyText.toLatin1();
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(uchar(b[i]) - uchar(legacyKeyByte(key, i)));
    // Reverses the substitution LegacyEncodePassword makes for an empty password.
    return b == in.emptyPasswordText.toLatin1() ? QByteArray() : b;
}

} // namespace

QString DesEncryptHex(const QString& text, const QString& keyText)
{
    return QString::fromLatin1(desEncryptHex(text::toGbk(text), text::toGbk(keyText)));
}

QString DesDecryptHex(const QString& hex, const QString& keyText)
{
    return text::fromGbk(desDecryptHex(hex, text::toGbk(keyText)));
}

QString Md5Hex(const QString& text)
{
    return QString::fromLatin1(md5Hex(text::toGbk(text)));
}

QString EncodePassword(const QString& keyText, const QString& plainText)
{
    return QString::fromLatin1(encode(installation(), trimmedBytes(text::toGbk(keyText)), trimmedBytes(text::toGbk(plainText))));
}

DecodedPassword DecodePassword(const QString& encoded)
{
    const Installation in = installation();
    const qsizetype keyEnd = encoded.indexOf(QLatin1String("===="));
    // Missing marks are tolerated: without "====" the key is empty and the middle starts at 0, and
    // without "++++" it runs to the end.
    const QStringView keyPart = keyEnd < 0 ? QStringView() : QStringView(encoded).left(keyEnd);
    const qsizetype start = keyEnd < 0 ? 0 : keyEnd + 4;
    const qsizetype end = encoded.indexOf(QLatin1String("++++"), start);
    const QStringView middle = QStringView(encoded).mid(start, end < 0 ? -1 : end - start);

    const QByteArray key = cutAtNul(desDecryptHex(keyPart, in.desKeyText.toLatin1()));
    const QByteArray pieceKey = md5Hex(key).toUpper();
    QByteArray plain;
    // The middle is decrypted in the 16-digit pieces encode wrote, so each piece loses its own NUL
    // filling before they are joined. Anything after the first 32 digits goes into the last piece.
    if (middle.size() <= 16) {
        plain = desDecryptHex(middle, pieceKey);
    } else {
        plain = desDecryptHex(middle.left(16), pieceKey);
        if (middle.size() <= 32) {
            plain += desDecryptHex(middle.mid(16), pieceKey);
        } else {
            plain += desDecryptHex(middle.mid(16, 16), pieceKey);
            plain += desDecryptHex(middle.mid(32), pieceKey);
        }
    }
    return {text::fromGbk(key), text::fromGbk(cutAtNul(plain))};
}

QString HashPassword(qint64 employeeNo, const QString& password)
{
    // The remainder keeps a non-negative number within the eight bytes encode accepts as a key:
    // 1234567890 gives "34567890".
    return Md5Hex(EncodePassword(QString::number(employeeNo % 100000000), password)).toUpper();
}

QString LegacyEncodePassword(const QString& plainText)
{
    const Installation in = installation();
    // Unlike EncodePassword, this keeps blanks at both ends, and the length is not limited.
    QByteArray b = text::toGbk(plainText);
    if (b.isEmpty())
        b = in.emptyPasswordText.toLatin1();
    const QByteArray key = in.legacyKeyText.toLatin1();
    // The sum wraps at 256 and the subtraction in legacyDecode wraps back: 0xF0 plus 0x20 is
    // stored as 0x10 and returns as 0xF0.
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(uchar(b[i]) + uchar(legacyKeyByte(key, i)));
    return QString::fromLatin1(permuteGroups(in, b.toBase64(QByteArray::OmitTrailingEquals), false));
}

QString LegacyDecodePassword(const QString& encoded)
{
    const std::optional<QByteArray> plain = legacyDecode(installation(), encoded);
    if (!plain)
        throw PasswordFormError("Error: not a Base64 String");
    return text::fromGbk(*plain);
}

bool isEncodedPassword(const QString& text)
{
    // The key part may be absent, since an empty key text encrypts to no digits, and up to three
    // pieces match the 24-byte limit. Lower-case hex does not match.
    static const QRegularExpression shape(QStringLiteral("^(?:[0-9A-F]{16})?====(?:[0-9A-F]{16}){0,3}\\+\\+\\+\\+$"));
    return shape.match(text.trimmed()).hasMatch();
}

QString autoLoginPassword(const QString& stored)
{
    // Outer blanks are dropped only for the encoded form; a clear password is returned exactly as
    // stored.
    return isEncodedPassword(stored) ? DecodePassword(stored.trimmed()).plainText : stored;
}

} // namespace his::session
