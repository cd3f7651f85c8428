#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The bank's POS library BankPos: one entry, bankcbc, takes a fixed-width request and fills the
// reply area that follows it. Amounts travel as fen digits.
namespace his::interfaces {

inline constexpr int PosRequestSize = 74;
inline constexpr int PosReplySize = 322;
inline constexpr int PosExchangeSize = PosRequestSize + PosReplySize;
inline constexpr auto BankPosLibraryName = "BankPos.dll";
inline constexpr auto BankPosMissingText = "未找到BankPos.dll，请拷贝该文件到应用程序目录下！";
inline constexpr auto BankPosLoadFailedText = "不能加载BankPos.dll，请拷贝该文件到应用程序目录下！";

// The transaction codes the payment-modes dialog sends.
inline constexpr auto PosSale = "00";
inline constexpr auto PosCancel = "01";
inline constexpr auto PosRefund = "02";
inline constexpr auto PosBalance = "03";
inline constexpr auto PosReprint = "04";
inline constexpr auto PosSignIn = "05";
inline constexpr auto PosSettle = "06";
// The name of a transaction code as logs write it; empty for an unknown code.
QString posTransactionName(const QString& code);

// The request's fields, texts as they go in (each cut to its width, the rest binary zeros).
struct PosRequest {
    QString JYLX00;   // code
    QString SKJE00;   // amount in fen, 12 digits
    QString SKLSH0;   // MIS serial of the earlier transaction
    QString SKZDH0;   // terminal serial of the earlier transaction
    QString SKRQ00;   // its date, MMDD
    QString SKCKH0;   // its reference number
    QString SKQS00;   // instalments
    QString CZY000;   // operator number
    QString KTH000;   // cash desk: the workstation's IPv4 address
};

// The reply's fields, read as text and trimmed.
struct PosReply {
    QString returnCode;
    QString JYJE00, MISLSH, JYSJ00, JYRQ00, KLX000, JYMC00, XTCKH0, SQM000, FKHMC0, ZDH000, KHH000, ZDLSH0, ZDPCH0,
        ICKXLH, PBHKH0, YZDLSH, YJYRQ0, YXTCKH, LJJG00, XFJFJE, XJYE00, FQQS00, CWSM00;
    bool approved() const { return returnCode == u"00"; }
};

// The 74 request bytes: each value in GBK, left-aligned, cut to its width, binary zeros after it.
QByteArray encodePosRequest(const PosRequest& request);
PosRequest decodePosRequest(const QByteArray& exchange);
// The reply area (the bytes after the request in `exchange`, or a reply area alone).
PosReply decodePosReply(const QByteArray& replyArea);
QByteArray encodePosReply(const PosReply& reply);

// An amount in yuan as fen digits zero-padded to `width`: "12.3" → "000000001230". Digits after
// the second decimal are cut. Nothing when the text is no amount or the digits exceed the width
// (a request is never sent with a cut amount).
std::optional<QString> FormatPosAmount(const QString& amountText, int width = 12);
// Fen digits as yuan text: "" → "0", "1250" → "12.50", "000001000000" → "10000.00".
QString ParsePosAmountText(const QString& field);
// The same as an exact amount; nothing when the field holds other than digits.
std::optional<Money> ParsePosAmount(const QString& field);

// The program's side of the bank library; tests put an in-process terminal behind it.
class BankPosLibrary {
public:
    virtual ~BankPosLibrary() = default;
    // True when the library is there to call.
    virtual bool present() = 0;
    // bankcbc on the exchange area (request followed by the reply area); its result.
    // Throws std::runtime_error when the library cannot be loaded or lacks the entry.
    virtual int bankcbc(QByteArray& exchange) = 0;
};
BankPosLibrary& bankPosLibrary();
void setBankPosLibrary(BankPosLibrary* library);

// CallBankPos: the exchange area goes to bankcbc of BankPos in the workstation folder (loaded
// for the call). A missing library tells the cashier and returns -1 with the reply untouched.
int CallBankPos(Ask& ask, QByteArray& exchange);

// One card transaction as its text log keeps it.
struct PosLogEntry {
    QString code;
    qint64 patientId = 0;
    QString patientName;
    QString operatorName;
    QDateTime at;
    QByteArray exchange;
};
// The POS log of a sale, cancellation or refund ("00", "01", "02"; other codes write nothing):
// "<folder>/<YYYY>年<MM>月Pos交易记录/<YYYY-MM-DD HH：MM：SS>(<patient id>_<name of code>).txt".
// The file name carries the patient id, never the name, and the log keeps the name's first
// character only. Returns the file written (empty when none); throws when it cannot be written.
QString WritePosLog(const QString& folder, const PosLogEntry& entry);

// A patient's name as the program's own logs keep it: its first character and "*" (empty stays
// empty). The logs tell patients apart by their id, they do not name them.
QString LoggedPatientName(const QString& name);

} // namespace his::interfaces
