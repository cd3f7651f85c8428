/*
 * Turns card transactions into the bank library's fixed-width byte records and back, calls the
 * library and keeps a text log. One buffer carries a transaction: encodePosRequest makes its first
 * part, CallBankPos widens it to hold the reply and passes it on, and decodePosReply reads the
 * part behind the request. Encoding and decoding share two layout tables, paired by index with
 * lists of pointers to the struct fields. The library is reached through a process-wide object
 * that can be replaced. WritePosLog decodes the finished buffer again, so it belongs after the
 * call.
 */
#include "BankPos.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <QDir>
#include <QSaveFile>
#include <array>
#include <stdexcept>

namespace his::interfaces {

namespace {

// Offsets count from the start of the field's own record, so those of the reply leave out the 74
// request bytes.
struct Field {
    int offset;
    int width;
};

// Request layout: code, amount, MIS serial, terminal serial, date, reference, instalments,
// operator, cash desk.
constexpr std::array<Field, 9> RequestFields{{{0, 2}, {2, 12}, {14, 6}, {20, 6}, {26, 4}, {30, 12}, {42, 2}, {44, 15}, {59, 15}}};

// Entry i must be the value for RequestFields[i]. The pointers lead into r, which has to outlive
// the array.
std::array<QString*, 9> requestValues(PosRequest& r)
{
    return {&r.JYLX00, &r.SKJE00, &r.SKLSH0, &r.SKZDH0, &r.SKRQ00, &r.SKCKH0, &r.SKQS00, &r.CZY000, &r.KTH000};
}

// Reply layout, in the order of PosReply's fields after the return code.
constexpr std::array<Field, 24> ReplyFields{{{0, 2},     {2, 12},   {14, 6},   {20, 6},   {26, 4},   {30, 20},
                                             {50, 20},   {70, 12},  {82, 6},   {88, 16},  {104, 15}, {119, 15},
                                             {134, 6},   {140, 6},  {146, 3},  {149, 20}, {169, 6},  {175, 4},
                                             {179, 12},  {191, 1},  {192, 12}, {204, 12}, {216, 2},  {218, 101}}};

// Two entries swapped here would still compile and exchange their values. The last field ends at
// byte 319 of 322; the three bytes after it belong to no field.
std::array<QString*, 24> replyValues(PosReply& r)
{
    return {&r.returnCode, &r.JYJE00, &r.MISLSH, &r.JYSJ00, &r.JYRQ00, &r.KLX000, &r.JYMC00, &r.XTCKH0,
            &r.SQM000,     &r.FKHMC0, &r.ZDH000, &r.KHH000, &r.ZDLSH0, &r.ZDPCH0, &r.ICKXLH, &r.PBHKH0,
            &r.YZDLSH,     &r.YJYRQ0, &r.YXTCKH, &r.LJJG00, &r.XFJFJE, &r.XJYE00, &r.FQQS00, &r.CWSM00};
}

// GBK bytes cut to the width without splitting a double-byte character.
QByteArray cut(const QString& value, int width)
{
    const QByteArray bytes = text::toGbk(value);
    int n = 0;
    while (n < bytes.size()) {
        // A byte from 0x81 up counts as a pair with its successor, or as one byte at the very end.
        // Eight Chinese characters take 16 bytes, so a width of 15 keeps seven of them, 14 bytes.
        const int step = static_cast<unsigned char>(bytes[n]) >= 0x81 && n + 1 < bytes.size() ? 2 : 1;
        if (n + step > width)
            break;
        n += step;
    }
    return bytes.left(n);
}

QString readField(const QByteArray& record, Field f)
{
    QByteArray bytes = record.mid(f.offset, f.width);
    // Whatever follows the first zero is dropped before decoding. A field filled to its full width
    // has no zero and is taken whole.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return text::fromGbk(bytes).trimmed();
}

// Writes in place over the full width, so the record must already reach the field's end.
void writeField(QByteArray& record, Field f, const QString& value, char fill)
{
    const QByteArray bytes = cut(value, f.width);
    for (int i = 0; i < f.width; ++i)
        record[f.offset + i] = i < bytes.size() ? bytes[i] : fill;
}

bool allDigits(const QString& s)
{
    // isDigit also accepts digits of other scripts, such as full-width ones, hence the ASCII
    // limit. An empty text passes, which lets ".5" through in FormatPosAmount.
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

using BankcbcFn = int (*)(char* request, char* reply);

class BankPosDll : public BankPosLibrary {
public:
    bool present() override { return libs::libraryPresent(QString::fromLatin1(BankPosLibraryName)); }
    int bankcbc(QByteArray& exchange) override
    {
        // Must stay alive until bankcbc returns, since fn points into the loaded library.
        libs::Library lib(QString::fromLatin1(BankPosLibraryName));
        if (!lib.load())
            throw std::runtime_error(BankPosLoadFailedText);
        const auto fn = lib.entry<BankcbcFn>("bankcbc");
        if (!fn)
            throw std::runtime_error(QStringLiteral("%1: bankcbc").arg(lib.errorString()).toStdString());
        // CallBankPos has already widened the buffer; this covers a direct caller who passes the
        // request alone. Without the room the reply would land past the end.
        if (exchange.size() < PosExchangeSize)
            exchange.append(QByteArray(PosExchangeSize - exchange.size(), '\0'));
        // The library writes the reply behind the request: one buffer holds both.
        return fn(exchange.data(), exchange.data() + PosRequestSize);
    }
};

// Null selects the real DLL. The object is not owned here and must live as long as it is set.
BankPosLibrary* g_bankPosLibrary = nullptr;

} // namespace

QString posTransactionName(const QString& code)
{
    static const std::array<std::pair<const char*, const char*>, 18> names{{
        {"00", "消费"}, {"01", "撤销"}, {"02", "退款"}, {"03", "查余额"}, {"04", "重打印"}, {"05", "签到"},
        {"06", "结算"}, {"09", "积分查询"}, {"10", "积分消费"}, {"11", "积分撤消"}, {"12", "分期消费"},
        {"13", "分期撤销"}, {"14", "查余额电子现金"}, {"15", "电子现金消费"}, {"16", "非接退货"},
        {"17", "普通消费"}, {"18", "取流水"}, {"19", "打印流水"}}};
    // A code outside the table, "07" for instance, falls through to the empty text.
    for (const auto& [c, name] : names)
        if (code == QLatin1String(c))
            return QString::fromUtf8(name);
    return {};
}

QByteArray encodePosRequest(const PosRequest& request)
{
    QByteArray out(PosRequestSize, '\0');
    // requestValues hands out writable pointers, so it gets a copy and the caller's request stays
    // const.
    PosRequest copy = request;
    const auto values = requestValues(copy);
    for (size_t i = 0; i < RequestFields.size(); ++i)
        writeField(out, RequestFields[i], *values[i], '\0');
    return out;
}

PosRequest decodePosRequest(const QByteArray& exchange)
{
    PosRequest r;
    const auto values = requestValues(r);
    // Takes a whole exchange or a short buffer: the surplus is cut, and missing bytes become zeros
    // that read as empty fields.
    const QByteArray record = exchange.left(PosRequestSize).leftJustified(PosRequestSize, '\0');
    for (size_t i = 0; i < RequestFields.size(); ++i)
        *values[i] = readField(record, RequestFields[i]);
    return r;
}

PosReply decodePosReply(const QByteArray& replyArea)
{
    PosReply r;
    const auto values = replyValues(r);
    // Reads from byte 0, so the holder of a whole exchange cuts off the request first, as
    // WritePosLog does. An empty area yields an empty return code, which approved() does not
    // accept.
    const QByteArray record = replyArea.left(PosReplySize).leftJustified(PosReplySize, '\0');
    for (size_t i = 0; i < ReplyFields.size(); ++i)
        *values[i] = readField(record, ReplyFields[i]);
    return r;
}

QByteArray encodePosReply(const PosReply& reply)
{
    // Padded with spaces where the request has zeros; readField trims them away again.
    QByteArray out(PosReplySize, ' ');
    PosReply copy = reply;
    const auto values = replyValues(copy);
    for (size_t i = 0; i < ReplyFields.size(); ++i)
        writeField(out, ReplyFields[i], *values[i], ' ');
    return out;
}

std::optional<QString> FormatPosAmount(const QString& amountText, int width)
{
    const QString t = amountText.trimmed();
    const qsizetype point = t.indexOf(u'.');
    QString whole = point < 0 ? t : t.left(point);
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    // Covers a blank text and a lone "."; "12." and ".5" go on as 1200 and 50 fen.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Also turns away signs, thousands separators and a second point, which would be left in the
    // fraction.
    if (!allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    // Cuts without rounding: "12.999" becomes "1299".
    fraction = fraction.left(2).leftJustified(2, u'0');
    QString digits = whole + fraction;
    // Leading zeros go before the width is tested, so they cannot make a small amount look too
    // long. "0.05" gives "005", then "5", then "000000000005".
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > width)
        return std::nullopt;
    return digits.rightJustified(width, u'0');
}

QString ParsePosAmountText(const QString& field)
{
    if (field.trimmed().isEmpty())
        return QStringLiteral("0");
    // Text that is no amount comes out as "0", just like a blank field; ParsePosAmount tells the
    // two apart.
    const auto amount = ParsePosAmount(field);
    return amount ? amount->toString(2) : QStringLiteral("0");
}

std::optional<Money> ParsePosAmount(const QString& field)
{
    const QString t = field.trimmed();
    if (t.isEmpty())
        return Money();
    // Eighteen digits always fit a 64-bit integer, so the conversion below cannot overflow.
    if (!allDigits(t) || t.size() > 18)
        return std::nullopt;
    return Money::fromFen(t.toLongLong());
}

BankPosLibrary& bankPosLibrary()
{
    static BankPosDll real;
    return g_bankPosLibrary ? *g_bankPosLibrary : real;
}

void setBankPosLibrary(BankPosLibrary* library)
{
    g_bankPosLibrary = library;
}

int CallBankPos(Ask& ask, QByteArray& exchange)
{
    BankPosLibrary& lib = bankPosLibrary();
    // Checked before the buffer is widened, so the exchange keeps even its size. Failures to load
    // a library that is present are thrown through to the caller.
    if (!lib.present()) {
        ask.tell(QString(), QString::fromUtf8(BankPosMissingText));
        return -1;
    }
    if (exchange.size() < PosExchangeSize)
        exchange.append(QByteArray(PosExchangeSize - exchange.size(), '\0'));
    return lib.bankcbc(exchange);
}

QString LoggedPatientName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // A name of one character gets the "*" too.
    return trimmed.isEmpty() ? QString() : trimmed.left(1) + QStringLiteral("*");
}

QString WritePosLog(const QString& folder, const PosLogEntry& entry)
{
    if (entry.code != QLatin1String(PosSale) && entry.code != QLatin1String(PosCancel) &&
        entry.code != QLatin1String(PosRefund))
        return {};
    const QString name = posTransactionName(entry.code);
    // March 2024 gives the folder "2024年03月Pos交易记录".
    const QString dir = QDir(folder).filePath(entry.at.toString(QStringLiteral("yyyy")) + QStringLiteral("年") +
                                              entry.at.toString(QStringLiteral("MM")) + QStringLiteral("月Pos交易记录"));
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("不能创建目录: %1").arg(dir).toStdString());
    // The colons are full-width because Windows does not allow ":" in file names.
    const QString file = QDir(dir).filePath(entry.at.toString(QStringLiteral("yyyy-MM-dd HH：mm：ss")) + u'(' +
                                            QString::number(entry.patientId) + u'_' + name + QStringLiteral(").txt"));
    const PosRequest q = decodePosRequest(entry.exchange);
    // An exchange without a reply part gives an empty area here, and the reply lines are logged
    // blank, their amounts as "0".
    const PosReply a = decodePosReply(entry.exchange.mid(PosRequestSize));
    const QString shortName = LoggedPatientName(entry.patientName);
    // Amounts are logged in yuan: "000000001250" appears as "12.50". The other fields appear as
    // decoded.
    QStringList lines{
        QStringLiteral("交易类型=") + name,
        QStringLiteral("病人姓名=") + shortName,
        QStringLiteral("病人ID=") + QString::number(entry.patientId),
        QStringLiteral("操作员姓名=") + entry.operatorName,
        QStringLiteral("操作日期=") + entry.at.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("操作时间=") + entry.at.toString(QStringLiteral("HH:mm:ss")),
        QStringLiteral("JYLX00(交易类型)=") + q.JYLX00,
        QStringLiteral("SKJE00(刷卡金额)=") + ParsePosAmountText(q.SKJE00),
        QStringLiteral("SKLSH0(刷卡MIS流水号)=") + q.SKLSH0,
        QStringLiteral("SKZDH0(刷卡原交易终端流水)=") + q.SKZDH0,
        QStringLiteral("SKRQ00(刷卡原交易日期)=") + q.SKRQ00,
        QStringLiteral("SKCKH0(刷卡原交易参考号)=") + q.SKCKH0,
        QStringLiteral("SKQS00(刷卡期数)=") + q.SKQS00,
        QStringLiteral("CZY000(操作员号)=") + q.CZY000,
        QStringLiteral("KTH000(款台号)=") + q.KTH000,
        QStringLiteral("返回码=") + a.returnCode,
        QStringLiteral("JYJE00(交易金额)=") + ParsePosAmountText(a.JYJE00),
        QStringLiteral("MISLSH(MIS流水号)=") + a.MISLSH,
        QStringLiteral("JYSJ00(交易时间)=") + a.JYSJ00,
        QStringLiteral("JYRQ00(交易日期)=") + a.JYRQ00,
        QStringLiteral("KLX000(卡类型)=") + a.KLX000,
        QStringLiteral("FKHMC0(发卡行名称)=") + a.FKHMC0,
        QStringLiteral("JYMC00(交易名称)=") + a.JYMC00,
        QStringLiteral("XTCKH0(系统参考号)=") + a.XTCKH0,
        QStringLiteral("SQM000(授权码)=") + a.SQM000,
        QStringLiteral("ZDH000(终端号)=") + a.ZDH000,
        QStringLiteral("KHH000(客户号)=") + a.KHH000,
        QStringLiteral("ZDLSH0(终端流水号)=") + a.ZDLSH0,
        QStringLiteral("ZDPCH0(终端批次号)=") + a.ZDPCH0,
        QStringLiteral("ICKXLH(IC卡序列号)=") + a.ICKXLH,
        QStringLiteral("PBHKH0(屏蔽后的卡号)=") + a.PBHKH0,
        QStringLiteral("YZDLSH(原交易终端流水号)=") + a.YZDLSH,
        QStringLiteral("YJYRQ0(原交易日期)=") + a.YJYRQ0,
        QStringLiteral("YXTCKH(原交易参考号)=") + a.YXTCKH,
        QStringLiteral("LJJG00(联机结算结果)=") + a.LJJG00,
        QStringLiteral("XFJFJE(消费积分金额)=") + a.XFJFJE,
        QStringLiteral("XJYE00(现金净额)=") + a.XJYE00,
        QStringLiteral("FQQS00(期数)=") + a.FQQS00,
        QStringLiteral("CWSM00(错误说明)=") + a.CWSM00,
    };
    QSaveFile out(file);
    // QSaveFile puts the file in place only on commit, so a failed write leaves no half-written
    // log.
    if (!out.open(QIODevice::WriteOnly) || out.write(text::toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0 ||
        !out.commit())
        throw std::runtime_error(QStringLiteral("不能写入文件: %1").arg(file).toStdString());
    return file;
}

} // namespace his::interfaces
