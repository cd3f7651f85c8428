/*
 * Reads password key texts and a bootstrap account from an INI-style file laid over built-in
 * defaults, so an absent file or key keeps its default. Loading decodes the bytes, assigns key by
 * key, then validates the merged result; a line or value it rejects throws InstallationError with
 * the path and place. Nothing is cached here: each call of installation() reads the file again,
 * and defaultFirstLoginEntries goes through it too.
 */
#include "session/Installation.h"

#include "session/PasswordForms.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"

#include <QFile>
#include <QStringDecoder>
#include <set>

namespace his::session {

namespace {

constexpr auto PasswordsSection = "Passwords";
constexpr auto BootstrapSection = "Bootstrap";

struct Key {
    const char* section;
    const char* name;
    // A pointer to member lets the parser assign whichever field the matched row names.
    QString Installation::*field;
};

// The parser rejects names that are not listed here, so a new setting needs a row, a default in
// defaultInstallation and a check in validate.
const Key keys[] = {
    {PasswordsSection, "DesKeyText", &Installation::desKeyText},
    {PasswordsSection, "LegacyKeyText", &Installation::legacyKeyText},
    {PasswordsSection, "EmptyPasswordText", &Installation::emptyPasswordText},
    {PasswordsSection, "LegacyPermutation5", &Installation::legacyPermutation5},
    {PasswordsSection, "LegacyPermutation4", &Installation::legacyPermutation4},
    {PasswordsSection, "LegacyPermutation3", &Installation::legacyPermutation3},
    {BootstrapSection, "UserName", &Installation::bootstrapUserName},
    {BootstrapSection, "Password", &Installation::bootstrapPassword},
    {BootstrapSection, "UserNameKeyText", &Installation::bootstrapUserNameKeyText},
    {BootstrapSection, "PasswordKeyText", &Installation::bootstrapPasswordKeyText},
};

[[noreturn]] void installFailed(const QString& path, const QString& where, const QString& why)
{
    throw InstallationError(QStringLiteral("安装设置文件 %1 %2 %3").arg(path, where, why).toStdString());
}

// Accepted characters are all ASCII, so the length is also the byte count.
bool printableAscii(const QString& s, int length)
{
    if (s.size() != length)
        return false;
    for (QChar c : s)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

// With exactly n digits, each within 1 to n and none repeated, every digit must occur once. For n
// = 3, "312" passes, "221" fails at the second 2 and "310" at the 0.
bool isPermutation(const QString& s, int n)
{
    if (s.size() != n)
        return false;
    std::set<int> seen;
    for (QChar c : s) {
        const int d = c.unicode() - u'0';
        if (d < 1 || d > n || !seen.insert(d).second)
            return false;
    }
    return true;
}

// A bootstrap name or password enters the DES/MD5 encoding trimmed and cut to 24 bytes.
bool encodable(const QString& s)
{
    // The limit counts GBK bytes, not characters: 12 two-byte Chinese characters fit, 13 do not.
    const QByteArray b = text::toGbk(s);
    // The empty test must come first, as front() and back() need a byte. The uchar cast keeps GBK
    // lead bytes from comparing as negative where char is signed.
    return !b.isEmpty() && b.size() <= 24 && uchar(b.front()) > 0x20 && uchar(b.back()) > 0x20;
}

void validate(const Installation& in, const QString& path)
{
    // Throws at the first broken rule, so several bad values are reported one per load, in the
    // order of the calls below.
    const auto check = [&path](bool ok, const char* section, const char* name, const QString& why) {
        if (!ok)
            installFailed(path, QStringLiteral("[%1] %2:").arg(QLatin1String(section), QLatin1String(name)), why);
    };
    const QString ascii = QStringLiteral("须为 %1 个可打印 ASCII 字符（不含空格）");
    bool digits = in.emptyPasswordText.size() == 10;
    for (QChar c : in.emptyPasswordText)
        digits = digits && c >= u'0' && c <= u'9';
    check(printableAscii(in.desKeyText, 14), PasswordsSection, "DesKeyText", ascii.arg(14));
    check(printableAscii(in.legacyKeyText, 8), PasswordsSection, "LegacyKeyText", ascii.arg(8));
    check(digits, PasswordsSection, "EmptyPasswordText", QStringLiteral("须为 10 位数字"));
    const QString perm = QStringLiteral("须为数字 1 到 %1 的一个排列，每个数字恰好一次");
    check(isPermutation(in.legacyPermutation5, 5), PasswordsSection, "LegacyPermutation5", perm.arg(5));
    check(isPermutation(in.legacyPermutation4, 4), PasswordsSection, "LegacyPermutation4", perm.arg(4));
    check(isPermutation(in.legacyPermutation3, 3), PasswordsSection, "LegacyPermutation3", perm.arg(3));
    const QString account = QStringLiteral("须为 1 到 24 字节，首尾无空白");
    check(encodable(in.bootstrapUserName), BootstrapSection, "UserName", account);
    check(encodable(in.bootstrapPassword), BootstrapSection, "Password", account);
    check(printableAscii(in.bootstrapUserNameKeyText, 7), BootstrapSection, "UserNameKeyText", ascii.arg(7));
    check(printableAscii(in.bootstrapPasswordKeyText, 7), BootstrapSection, "PasswordKeyText", ascii.arg(7));
}

QString decodeFile(const QByteArray& raw)
{
    QByteArray bytes = raw;
    // Removed before either decoding, so the mark cannot end up in front of the first section
    // header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole file be read as GBK; plain ASCII gives the
    // same text either way.
    return utf8.hasError() ? text::fromGbk(bytes) : s;
}

} // namespace

// These values pass through validate whenever a file leaves their keys out, so a default that
// breaks a rule there makes such a file fail to load.
Installation defaultInstallation()
{
    Installation in;
    in.desKeyText = QStringLiteral("@C.&SnANsgER4w");
    in.legacyKeyText = QStringLiteral("f*zA_SE3");
    in.emptyPasswordText = QStringLiteral("2840382267");
    in.legacyPermutation5 = QStringLiteral("35214");
    in.legacyPermutation4 = QStringLiteral("2341");
    in.legacyPermutation3 = QStringLiteral("231");
    in.bootstrapUserName = QStringLiteral("scott");
    in.bootstrapPassword = QStringLiteral("tiger");
    in.bootstrapUserNameKeyText = QStringLiteral("se03W!p");
    in.bootstrapPasswordKeyText = QStringLiteral("-BpnQCi");
    return in;
}

Installation loadInstallation(const QString& path)
{
    Installation in = defaultInstallation();
    QFile file(path);
    if (!file.exists())
        return in;
    if (!file.open(QIODevice::ReadOnly))
        installFailed(path, QString(), QStringLiteral("无法读取：%1").arg(file.errorString()));
    // Empty until the first header, so lines above it belong to no section and are skipped.
    QString section;
    const QStringList lines = decodeFile(file.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also drops the carriage return that splitting a CRLF file at the line feed
        // leaves behind.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Other sections belong to other settings; only ours are checked key by key.
        const bool ours = section.compare(QLatin1String(PasswordsSection), Qt::CaseInsensitive) == 0
            || section.compare(QLatin1String(BootstrapSection), Qt::CaseInsensitive) == 0;
        if (!ours)
            continue;
        const QString lineWhere = QStringLiteral("第 %1 行:").arg(i + 1);
        const qsizetype eq = line.indexOf(u'=');
        // Zero means an empty name, -1 no equals sign. Only the first sign splits, so a value may
        // itself contain "=".
        if (eq <= 0)
            installFailed(path, lineWhere, QStringLiteral("不是“键=值”的形式"));
        const QString name = line.left(eq).trimmed();
        const Key* found = nullptr;
        for (const Key& k : keys)
            if (section.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0
                && name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
                found = &k;
        if (!found)
            installFailed(path, lineWhere, QStringLiteral("未知的键 [%1] %2").arg(section, name));
        // A repeated key overwrites the earlier value. An empty value replaces the default as
        // well, and validate then rejects it.
        in.*(found->field) = line.mid(eq + 1).trimmed();
    }
    // Runs after the last line because it checks the merged result, whatever order the keys came
    // in.
    validate(in, path);
    return in;
}

Installation installation()
{
    return loadInstallation(workstation::filePath(QLatin1String(InstallationFileName)));
}

void WarnWhenInstallationBuiltIn()
{
    // Tests only that the file exists; keys a present file omits take their defaults without this
    // log line.
    const QString path = workstation::filePath(QLatin1String(InstallationFileName));
    if (!QFile::exists(path))
        qCWarning(lcApp).noquote() << path << "is missing: the built-in password keys and bootstrap account are in use";
}

FirstLoginEntries defaultFirstLoginEntries()
{
    // One read supplies both entries, so names, passwords and key texts come from the same file
    // state. A rejected file throws from here too.
    const Installation in = installation();
    return {EncodePassword(in.bootstrapUserNameKeyText, in.bootstrapUserName),
            EncodePassword(in.bootstrapPasswordKeyText, in.bootstrapPassword)};
}

} // namespace his::session
