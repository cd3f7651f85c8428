/*
 * Exchanges requests and replies with the insurance client through request.txt and reply.txt in a
 * shared folder, one request at a time. A request clears the old exchange files, is built from the
 * operation table or arrives ready-made in SaveInsuranceRequest, and goes out through writeMarked,
 * which gives it an id. The wait polls InsuranceReplyReady; ReadInsuranceReplyFile then checks
 * age, section, id and value ranges before it hands over the parsed reply. The g_ variables carry
 * the id, write time, settlement total and maternity flag from the request to its reply, so a
 * reply has to be read before the next request is written.
 */
#include "InsuranceExchange.h"
#include "platform/core/GbkCut.h"

#include "InsuranceClientCards.h"
#include "InsuranceReply.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "platform/core/Ask.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcInsExchange, "his.interfaces.exchange")

namespace his::interfaces {

namespace {

// The workstation's file names compare without case, as on the Windows machines the clients
// come from: an existing file of that name in any case is the one meant.
QString existingFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Reached when the exact spelling is absent, so "REPLY.TXT" is still found on a file system
    // that tells case apart. With several such files the first one listed is taken.
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString& f : all)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    // An empty path means "no such file"; the callers test for it before touching the disk.
    return {};
}

// The link used unless setInsuranceClientLink installs another. It keeps no state of its own and
// looks the files up afresh, because the client can create or delete them between two calls.
class FileLink : public InsuranceClientLink {
public:
    bool ensureFolder(const QString& folder) override
    {
        if (QFileInfo(folder).isDir())
            return true;
        // mkdir makes a single level, so with the parent folder missing this is false and the
        // operator is told by the caller.
        return QDir().mkdir(folder);
    }
    // A file that is missing or cannot be deleted is passed over without an error. An old reply
    // that stays behind is caught later by its time, in writtenAfterRequest.
    void removeExchangeFiles(const QString& folder) override
    {
        for (const char* name : {"reply.txt", "request.txt"}) {
            const QString path = existingFile(folder, QString::fromLatin1(name));
            if (!path.isEmpty())
                QFile::remove(path);
        }
    }
    QDateTime writeRequest(const QString& folder, const QByteArray& content) override
    {
        // Written beside and renamed into place, so the client never reads half a request. Its time
        // is read before the rename: a quick client may answer and remove it at once.
        const QDir dir(folder);
        // A request.tmp left by an interrupted write does no harm: the file is opened with
        // Truncate below and so starts empty.
        const QString temp = dir.filePath(QStringLiteral("request.tmp"));
        const QString path = dir.filePath(QStringLiteral("request.txt"));
        QFile file(temp);
        // A short write or a failed flush counts as a failure too, and it throws before
        // request.txt is touched, so a truncated request is not put in place.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() || !file.flush())
            throw std::runtime_error("the insurance request file cannot be written: " +
                                     file.errorString().toStdString());
        // Closed before its time is read and it is renamed: the time is then that of the finished
        // file, and Windows does not rename a file that is still open this way.
        file.close();
        const QDateTime written = QFileInfo(temp).lastModified();
        // QFile::rename does not overwrite an existing file, so a request.txt still lying there
        // has to go first. If it cannot be removed, the rename fails and the error below reports
        // it.
        QFile::remove(path);
        if (!QFile::rename(temp, path)) {
            QFile::remove(temp);
            throw std::runtime_error("the insurance request file cannot be put in place: " + path.toStdString());
        }
        // The caller keeps this as g_requestWritten, the earliest time a reply may carry.
        return written;
    }
    std::optional<ExchangeFileStamp> replyStamp(const QString& folder) override
    {
        const QString path = existingFile(folder, QStringLiteral("reply.txt"));
        if (path.isEmpty())
            return std::nullopt;
        const QFileInfo info(path);
        // The client may delete the file between the look-up and this check; that counts as no
        // reply.
        if (!info.exists())
            return std::nullopt;
        return ExchangeFileStamp{info.size(), info.lastModified()};
    }
    std::optional<QByteArray> readReply(const QString& folder, qint64 maxBytes) override
    {
        const QString path = existingFile(folder, QStringLiteral("reply.txt"));
        if (path.isEmpty())
            return std::nullopt;
        QFile file(path);
        // The size is checked before reading, so an oversized file is not loaded into memory.
        // Callers see the same nullopt for a file that is absent, locked or too long.
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
            return std::nullopt;
        // One byte more than allowed is asked for, because the file may have grown since the size
        // check. With a limit of 100, a result of 101 bytes shows it is too long, while exactly
        // 100 is accepted.
        QByteArray bytes = file.read(maxBytes + 1);
        if (bytes.size() > maxBytes)
            return std::nullopt;
        return bytes;
    }
    void withdrawRequest(const QString& folder) override
    {
        const QString path = existingFile(folder, QStringLiteral("request.txt"));
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

// Null means the FileLink of insuranceClientLink(). The pointer is not owned, so an installed link
// has to live until it is replaced or set back to null.
InsuranceClientLink* g_link = nullptr;
// Id of the last request written, empty before the first. replyIsOurs compares an echoed id with
// it, and the log copies carry it in their names.
QString g_lastRequestId;
// Part of the request id, so two requests within the same millisecond still get different ids.
int g_requestCounter = 0;
// The file system's time of the request just written: a reply must be younger.
QDateTime g_requestWritten;
// The items' total a settlement request sent, which its reply must settle; and the document of
// a settlement reply refused after the insurer settled.
std::optional<Money> g_settlementTotal;
QString g_refusedDocNo;
// The maternity flag (sfzrzy) the request just written sent; its reply carries it as a text.
QString g_maternityFlag = QStringLiteral("N");

// The reply file the wait looked at last, and what it found: an unchanged file is not read again.
struct SeenReply {
    QString folder;
    ExchangeFileStamp stamp;
    // The verdict for that stamp: complete, young enough and not marked with another request's id.
    bool ready = false;
};
std::optional<SeenReply> g_seenReply;
// The refusals already logged for the request just written (the wait polls every 100 ms).
QStringList g_loggedRefusals;

const QString NotThisRequest = QStringLiteral("医保接口返回的不是本次交易的结果！");
const QString ReplyTooLong = QStringLiteral("医保接口返回的结果文件过大！");
// A prefix: ReadInsuranceReplyFile appends the name of the value that failed.
const QString ValueOutOfRange = QStringLiteral("医保接口返回的数值不合理:");

// How the generic writer builds an operation's request.
enum class Keys {
    None, Registration, CheckupRegistration, RegistrationReversal, CheckupRegistrationReversal,
    CheckupSwipe, ChargeReversal, CheckupChargeReversal, OverLimitReversal, OneCardLogin, OperId,
    CardId, OperAndCardId, OneCardSettlement,
};

// One row per operation name the callers pass. The two kind flags are separate because request and
// reply can differ: with the interface kind "sy", "体检挂号_挂号" sends "[tjdj]" but accepts "[sytjdj]".
struct Operation {
    const char16_t* name;
    const char16_t* request;   // section name; nullptr: the generic writer writes no section
    bool requestKind;          // the request section carries the interface kind prefix
    const char16_t* reply;     // nullptr: no reply is accepted
    bool replyKind;
    Keys keys;
    bool oneCard;              // the log copy is named by the operation
};

// Names are matched exactly by findOperation. Rows without a request section still matter: their
// reply section is what ReadInsuranceReplyFile accepts. The row with "reset" has no reply section,
// so a reply read for it is refused.
const Operation operations[] = {
    {u"门诊挂号_刷卡", u"mzghsk", true, u"mzghsk", true, Keys::None, false},
    {u"体检挂号_刷卡", u"tjdjsk", true, u"tjdjsk", true, Keys::None, false},
    {u"门诊挂号_挂号", u"mzgh", true, u"mzgh", true, Keys::Registration, false},
    {u"体检挂号_挂号", u"tjdj", false, u"tjdj", true, Keys::CheckupRegistration, false},
    {u"门诊挂号_冲销", u"mzghcx", false, u"mzghcx", true, Keys::RegistrationReversal, false},
    {u"体检挂号_冲销", u"tjdjcx", false, u"tjdjcx", true, Keys::CheckupRegistrationReversal, false},
    {u"门诊收费_刷卡", u"mzsfsk", true, u"mzsfsk", true, Keys::None, false},
    {u"体检收费_刷卡", u"tjsfsk", false, u"tjsfsk", true, Keys::CheckupSwipe, false},
    {u"门诊收费_门诊收费", nullptr, false, u"mzsf", true, Keys::None, false},
    {u"门诊收费_门诊收费预结算", nullptr, false, u"mzsfyjs", true, Keys::None, false},
    {u"门诊收费_门诊收费超限制收费", nullptr, false, u"mzcxzsf", true, Keys::None, false},
    {u"体检收费_门诊收费", nullptr, false, u"tjsf", true, Keys::None, false},
    {u"门诊收费_冲销", u"mzsfcx", false, u"mzsfcx", true, Keys::ChargeReversal, false},
    {u"体检收费_冲销", u"tjsfcx", false, u"tjsfcx", true, Keys::CheckupChargeReversal, false},
    {u"门诊超限制收费_冲销", u"mzcxzsfcx", false, u"mzcxzsfcx", false, Keys::OverLimitReversal, true},
    {u"门诊收费_一卡通登录", u"yktlogin", true, u"yktlogin", false, Keys::OneCardLogin, true},
    {u"门诊收费_一卡通退出登录", u"yktlogout", true, u"yktlogout", false, Keys::None, true},
    {u"门诊收费_一卡通交接班", u"yktjjb", true, u"yktjjb", false, Keys::OperId, true},
    {u"门诊收费_一卡通查询黑名单", u"ykthmd", true, u"ykthmd", false, Keys::CardId, true},
    {u"门诊收费_查询黑名单", u"ykthmd", true, u"ykthmd", false, Keys::CardId, true},
    {u"门诊收费_一卡通密码校验", u"yktmmjy", true, u"yktmmjy", false, Keys::CardId, true},
    {u"门诊收费_一卡通刷卡", u"yktsk", true, u"yktsk", false, Keys::None, true},
    {u"门诊收费_一卡通登记", u"yktdj", true, u"yktdj", false, Keys::OperAndCardId, true},
    {u"门诊收费_一卡通打开", u"reset", true, nullptr, false, Keys::None, true},
    {u"门诊收费_一卡通结算", u"yktjs", true, u"yktjs", false, Keys::OneCardSettlement, true},
    {u"门诊收费_一卡通强制结算", u"yktqzjs", true, u"yktqzjs", false, Keys::OneCardSettlement, true},
    {u"门诊收费_明细下载", nullptr, false, u"mzmxxz", false, Keys::None, false},
    {u"门诊收费项目查询", nullptr, false, u"xmsfcx", false, Keys::None, false},
    {u"门诊收费_库存盘点", nullptr, false, u"ypkcpd", false, Keys::None, false},
    {u"门诊收费_库存盘点冲销", nullptr, false, u"ypkcpdcx", false, Keys::None, false},
    {u"门诊收费_诊断信息", nullptr, false, u"mzzdxx", false, Keys::None, false},
    {u"门诊收费_医师证件完整性校验补传", nullptr, false, u"mzxxbc", false, Keys::None, false},
};

const Operation* findOperation(const QString& name)
{
    for (const Operation& op : operations)
        if (name == QStringView(op.name))
            return &op;
    // Null for a name not in the table; InsuranceRequestSection and InsuranceReplySection turn
    // that into an empty section.
    return nullptr;
}

// Puts the section in brackets, with the workstation's interface kind in front of the name if
// asked. With kind "sy", "mzgh" gives "[symzgh]"; with an empty kind it gives "[mzgh]".
QString sectionLine(const char16_t* section, bool withKind)
{
    if (!section)
        return {};
    return u'[' + (withKind ? session::loginIni.insuranceClient.interfaceKind : QString()) + QString::fromUtf16(section) + u']';
}


// The shell's one-line input box: the trimmed entry when confirmed, empty when cancelled.
QString typedText(Ask& ask, const QString& prompt, const QString& initial)
{
    const std::optional<QString> typed = ask.input(QStringLiteral("输入框"), prompt, initial);
    // Cancelling and confirming a blank entry give the same empty text, so callers cannot tell
    // them apart.
    return typed ? typed->trimmed() : QString();
}

// Reads a system parameter, or gives the default when the parameter object has not been set up, so
// requests can be built without it.
QString parameter(const char* name, const char* def)
{
    const QString d = QString::fromLatin1(def);
    return session::gParameter ? session::gParameter->GetCS(QString::fromLatin1(name), d) : d;
}

void questionBox(Ask& ask, const QString& text)
{
    ask.message(QStringLiteral("提示"), text, Icon::Question);
}

bool notEmptyOrZero(const QString& v)
{
    // "0" counts as no number here: WriteInsuranceRequestFile starts the certificate number at "0"
    // and takes it as "none on record".
    return !v.isEmpty() && v != u"0";
}

// The "门诊挂号_冲销" and "门诊收费_冲销" sections: "sy" for a registration of class 工伤 or 生育.
QString reversalSection(const Operation& op, const InsuranceRequest& request)
{
    QString cls;
    // The class is looked up from what is being reversed: the registration's serial number here,
    // the settlement's document number below. Where several registrations match, the newest
    // (highest ghid00) decides.
    if (op.keys == Keys::RegistrationReversal)
        cls = hisDb()
                  .queryValue(QStringLiteral("select bxlb00 from sf_brxxb0 where trim(ybghh0)=:lsh order by ghid00 desc"),
                              {{QStringLiteral("lsh"), request.regSerialNo.trimmed()}})
                  .toString();
    else
        cls = hisDb()
                  .queryValue(QStringLiteral("select a.bxlb00 from sf_brxxb0 a, sf_jzb000 b where a.ghid00=b.mzid00 "
                                             "and b.ybdjh0=:djh order by a.ghid00 desc"),
                              {{QStringLiteral("djh"), request.cancelDocNo}})
                  .toString();
    cls = cls.trimmed();
    const bool sy = cls == u"工伤" || cls == u"生育";
    // The prefix comes from the registration's class, not from the workstation's interface kind,
    // so sectionLine is not used. A 生育 registration reverses with "[symzghcx]", one of another
    // class or not found with "[mzghcx]".
    return u'[' + (sy ? QStringLiteral("sy") : QString()) + QString::fromUtf16(op.request) + u']';
}

void idAndCardKeys(QStringList& lines, const InsuranceRequest& request, const QString& mark)
{
    // A card number that differs from the personal id is sent alone. If both are equal, or the
    // rural-coop mark is "1", the id goes out as well and stands before the card number.
    if (request.cardNo != request.personId && mark != u"1") {
        lines << QStringLiteral("cardno=") + request.cardNo;
    } else {
        lines << QStringLiteral("id0000=") + request.personId << QStringLiteral("cardno=") + request.cardNo;
    }
}

// The registration is marked maternity in the caller's save; a failure is logged and the
// request goes on, as the registration's class is only a note for later reversals.
void markMaternityRegistration(const QString& regNo)
{
    db::Connection& db = hisDb();
    const QString sql = QStringLiteral("update sf_brxxb0 set bxlb00=:bxlb where ghh000=:ghh");
    const db::Params params{{QStringLiteral("bxlb"), QStringLiteral("生育")},
                            {QStringLiteral("ghh"), regNo}};
    bool ok = true;
    // Inside the caller's save the update runs through attempt, whose result tells whether it
    // worked, and it is committed or undone with that save. With no save open it gets one of its
    // own and commits at once.
    if (db.inSave()) {
        ok = db.attempt([&] { db.exec(sql, params); });
    } else {
        try {
            db::SaveScope save(db);
            save.exec(sql, params);
            save.commit();
        } catch (const db::DbError&) {
            ok = false;
        }
    }
    if (!ok)
        qCWarning(lcInsExchange) << "the registration could not be marked maternity";
}

// Turns an amount in yuan into fen for the one-card client; blank, unreadable or zero text gives
// "0".
QString oneCardAmountInFen(const QString& amount)
{
    bool ok = false;
    const double yuan = amount.trimmed().toDouble(&ok);
    if (!ok || yuan == 0)
        return QStringLiteral("0");
    // Fifteen significant digits drop the residue of binary arithmetic: 0.29 * 100 is
    // 28.999999999999996 as a double but is written as "29", and "12.34" gives "1234".
    return QString::number(yuan * 100, 'g', 15);
}

// Appends the operation's keys after "request=TRUE". The order of the lines belongs to the
// request, as the client reads keys by position, so a new key must not be slipped in between
// existing ones.
void appendKeys(Ask& ask, QStringList& lines, const Operation& op, const InsuranceRequest& request, const QString& mark)
{
    switch (op.keys) {
    case Keys::None:
        break;
    case Keys::Registration: {
        idAndCardKeys(lines, request, mark);
        if (session::chargeParameters.insurance.sendRegDeptCode == u"Y")
            lines << QStringLiteral("Yyksbm=") + request.deptCode;
        if (request.sendsDeptCode)
            lines << QStringLiteral("ksbm00=") + request.deptCode;
        // The limit is in GBK bytes, not characters: ten bytes hold five Chinese characters, which
        // take two bytes each.
        lines << QStringLiteral("ghksmc=") + text::leftGbkBytes(request.regDeptName, 10);
        lines << QStringLiteral("ghfy00=") + request.regFee;
        const QString disease = request.specialDiseaseCode.trimmed();
        // These two keys go out for rural-coop mark "1" alone. A blank disease code gives
        // "mzlx00=P" and an empty "bqbm00="; a filled one gives "mzlx00=T" and the code.
        if (mark == u"1") {
            lines << (disease.isEmpty() ? QStringLiteral("mzlx00=P") : QStringLiteral("mzlx00=T"));
            lines << QStringLiteral("bqbm00=") + disease;
        }
        // This disease code settles cslx00 without a question. Otherwise the operator is asked,
        // provided SF_XNHCSLX is "Y" and the patient goes by the rural-coop rule of idAndCardKeys;
        // in the remaining cases the key is left out.
        if (disease == u"00000004") {
            lines << QStringLiteral("cslx00=S");
        } else if ((request.cardNo == request.personId || mark == u"1") && parameter("SF_XNHCSLX", "N") == u"Y") {
            // The question comes up while the request is still being built, before anything is
            // written, and Yes is the preset answer. Any other answer sends "cslx00=M".
            const Answer a = ask.message(QStringLiteral("实时结算确认"), QStringLiteral("农合病人是否实时结算，确认吗？"),
                                         Icon::Question, Buttons::YesNo, Answer::Yes);
            lines << (a == Answer::Yes ? QStringLiteral("cslx00=S") : QStringLiteral("cslx00=M"));
        }
        lines << QStringLiteral("sfzrzy=") + request.maternityDiseaseFlag;
        break;
    }
    case Keys::CheckupRegistration:
        lines << QStringLiteral("cardno=") + request.cardNo;
        if (session::chargeParameters.insurance.sendRegDeptCode == u"Y")
            lines << QStringLiteral("Yyksbm=") + request.deptCode;
        lines << QStringLiteral("tjksmc=") + request.checkupDeptName << QStringLiteral("bqbm00=") + request.diseaseCode << QStringLiteral("ghfy00=") + request.regFee;
        break;
    case Keys::RegistrationReversal:
        idAndCardKeys(lines, request, mark);
        lines << QStringLiteral("ghlsh0=") + request.regSerialNo << QStringLiteral("sfzrzy=") + request.maternityDiseaseFlag;
        break;
    case Keys::CheckupRegistrationReversal:
        lines << QStringLiteral("cardno=") + request.cardNo << QStringLiteral("tjlsh0=") + request.regSerialNo;
        break;
    case Keys::CheckupSwipe:
        lines << QStringLiteral("sfrq00=") + request.chargeDate << QStringLiteral("bqbm00=") + request.diseaseCode;
        break;
    case Keys::ChargeReversal:
        idAndCardKeys(lines, request, mark);
        lines << QStringLiteral("cxdjh0=") + request.cancelDocNo << QStringLiteral("sfzrzy=") + request.maternityDiseaseFlag;
        break;
    case Keys::CheckupChargeReversal:
        lines << QStringLiteral("cardno=") + request.cardNo << QStringLiteral("cxdjh0=") + request.cancelDocNo;
        break;
    case Keys::OverLimitReversal:
        lines << QStringLiteral("id0000=") + request.personId << QStringLiteral("cardno=") + request.cardNo << QStringLiteral("cxdjh0=") + request.cancelDocNo;
        break;
    case Keys::OneCardLogin:
        lines << QStringLiteral("operid=") + request.oneCardOperId << QStringLiteral("opername=") + request.oneCardOperName;
        break;
    case Keys::OperId:
        lines << QStringLiteral("operid=") + request.oneCardOperId;
        break;
    case Keys::CardId:
        lines << QStringLiteral("cardid=") + request.oneCardId;
        break;
    case Keys::OperAndCardId:
        lines << QStringLiteral("operid=") + request.oneCardOperId << QStringLiteral("cardid=") + request.oneCardId;
        break;
    case Keys::OneCardSettlement:
        lines << QStringLiteral("operid=") + request.oneCardOperId << QStringLiteral("cardid=") + request.oneCardId
              << QStringLiteral("lockdate=") + request.oneCardLockDate << QStringLiteral("amount=") + oneCardAmountInFen(request.oneCardAmount)
              << QStringLiteral("ttc=") + request.oneCardTtc << QStringLiteral("unlockdate=") + request.oneCardUnlockDate
              << QStringLiteral("unlocktime=") + request.oneCardUnlockTime << QStringLiteral("datestamp=") + request.oneCardDateStamp;
        break;
    }
}

// Makes sure both exchange folders exist and tells the operator which one failed. It runs before
// old files are removed or a request is written, so a failure here leaves the earlier exchange
// untouched.
bool ensureFolders(Ask& ask)
{
    InsuranceClientLink& link = insuranceClientLink();
    if (!link.ensureFolder(session::loginIni.insuranceClient.exchangeDir)) {
        questionBox(ask, QStringLiteral("医保交换文件的目录") + session::loginIni.insuranceClient.exchangeDir + QStringLiteral("创建不成功,医保操作失败!"));
        return false;
    }
    const QString rural = session::gRuralCoopExchangeDir;
    // The rural-coop folder is optional and may be the same as the insurance folder; an empty or
    // equal one needs no second attempt.
    if (!rural.isEmpty() && rural != session::loginIni.insuranceClient.exchangeDir && !link.ensureFolder(rural)) {
        questionBox(ask, QStringLiteral("农合医疗交换文件的目录") + rural + QStringLiteral("创建不成功,请与系统管理员联系!"));
        return false;
    }
    return true;
}

// Clears both folders, whichever one the request will go to. locateReply looks into both, so an
// old reply in the other folder could otherwise be picked up in place of the new one.
void removeStaleFiles()
{
    InsuranceClientLink& link = insuranceClientLink();
    link.removeExchangeFiles(session::loginIni.insuranceClient.exchangeDir);
    if (!session::gRuralCoopExchangeDir.isEmpty() && session::gRuralCoopExchangeDir != session::loginIni.insuranceClient.exchangeDir)
        link.removeExchangeFiles(session::gRuralCoopExchangeDir);
}

// The id goes after "request=TRUE" (after everything in a request without that line), so the
// keys the client reads by position stay where they were.
QStringList markRequest(QStringList lines, const QString& id)
{
    const QString idLine = QString::fromLatin1(RequestIdKey) + u'=' + id;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().compare(u"request=TRUE", Qt::CaseInsensitive) == 0) {
            // The id becomes the line right after the match: section, "request=TRUE", id, then the
            // keys. Returning at once also ends the loop whose list has just been changed.
            lines.insert(i + 1, idLine);
            return lines;
        }
    }
    lines << idLine;
    return lines;
}

QString newRequestId()
{
    // Time to the millisecond, a dash and the counter; the first request after a start ends in
    // "-1", the next in "-2".
    return clock().now().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + u'-' + QString::number(++g_requestCounter);
}

// The single way out for a request. It returns the lines as written, with the id, so the log copy
// matches the file the client got.
QStringList writeMarked(const QStringList& lines, const QString& folder)
{
    const QString id = newRequestId();
    const QStringList marked = markRequest(lines, id);
    // Written first: if this throws, the state below still belongs to the previous request.
    g_requestWritten = insuranceClientLink().writeRequest(folder, EncodeRequestLines(marked));
    g_lastRequestId = id;
    g_seenReply.reset();
    g_loggedRefusals.clear();
    // The total and the maternity flag fall back to their defaults here, so a value from an
    // earlier request cannot be applied to this one's reply. Callers that have such values must
    // set them after this function returns.
    g_settlementTotal.reset();
    g_refusedDocNo.clear();
    g_maternityFlag = QStringLiteral("N");
    return marked;
}

struct LocatedReply {
    QString folder;
    ExchangeFileStamp stamp;
};

// The reply of the insurance folder when there is one, else that of the rural-coop folder.
std::optional<LocatedReply> locateReply()
{
    InsuranceClientLink& link = insuranceClientLink();
    // The order decides when both folders hold a reply: the insurance folder wins. With the same
    // path configured twice the second look merely finds nothing again.
    for (const QString& folder : {session::loginIni.insuranceClient.exchangeDir, session::gRuralCoopExchangeDir}) {
        if (folder.isEmpty())
            continue;
        if (std::optional<ExchangeFileStamp> stamp = link.replyStamp(folder))
            return LocatedReply{folder, *stamp};
    }
    return std::nullopt;
}

// Only a file written after the request answers it: the old reply was deleted first, and a reply
// the client left from before (or one that could not be deleted) is older.
bool writtenAfterRequest(const ExchangeFileStamp& stamp)
{
    // An equal time is accepted, since a quick client can answer within the same tick of the file
    // system's clock. Before the first request the write time is invalid, so no reply passes.
    return g_requestWritten.isValid() && stamp.modified.isValid() && stamp.modified >= g_requestWritten;
}

// Tells whether the client has finished: the second line must have "TRUE" after its "=", in
// capitals; spaces around it do not matter and the key is not looked at. A file with fewer than
// two lines is still incomplete.
bool replyComplete(const QStringList& lines)
{
    if (lines.size() < 2)
        return false;
    const qsizetype eq = lines[1].indexOf(u'=');
    return eq >= 0 && lines[1].mid(eq + 1).trimmed() == u"TRUE";
}

// A client may echo the request's id; a reply that carries another id answers another request.
bool replyIsOurs(const QStringList& lines)
{
    // Starts at the third line, because the first two are the section and the completion line. The
    // first id line found decides.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq > 0 && lines[i].left(eq).trimmed() == QLatin1String(RequestIdKey))
            return !g_lastRequestId.isEmpty() && lines[i].mid(eq + 1).trimmed() == g_lastRequestId;
    }
    // A reply without an id line is accepted here, as a client need not echo it; such a reply is
    // tied to the request by its time and section alone.
    return true;
}

// Logs a reason the first time it occurs for the current request and stays quiet afterwards;
// writeMarked empties the list.
void logRefusalOnce(const char* what)
{
    const QString key = QString::fromLatin1(what);
    if (g_loggedRefusals.contains(key))
        return;
    g_loggedRefusals << key;
    qCWarning(lcInsExchange) << "insurance reply left untaken:" << what;
}

// Why a reply file cannot be taken before reading it; empty when it may be read.
QString refusalBeforeReading(const ExchangeFileStamp& stamp)
{
    // Both checks need nothing but the file's stamp. Size comes first, so an oversized file is
    // reported as too long even when it is old as well.
    if (stamp.size > MaxInsuranceReplyBytes) {
        logRefusalOnce("longer than a reply can be");
        return ReplyTooLong;
    }
    if (!writtenAfterRequest(stamp)) {
        logRefusalOnce("written before the request");
        return NotThisRequest;
    }
    return {};
}

std::optional<QByteArray> readLocated(const LocatedReply& at)
{
    return insuranceClientLink().readReply(at.folder, MaxInsuranceReplyBytes);
}

// A name part of a log copy: no separator or other character a file name cannot hold.
QString fileNamePart(const QString& text)
{
    QString out;
    // Letters and digits of any script stay, so Chinese operation names remain readable, and the
    // brackets of a section name stay too. Everything else except a dash becomes "_": "a/b:c"
    // gives "a_b_c".
    for (const QChar c : text)
        out += (c.isLetterOrNumber() || c == u'[' || c == u']' || c == u'-') ? c : u'_';
    return out;
}

// Builds the path of a log copy and creates the month's folder when needed. The request and its
// reply carry the same request id in their names, which is how the two copies are matched.
QString logCopyPath(const QString& logName, const QString& kind)
{
    const QString folder = InsuranceExchangeLogFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("the insurance exchange log folder cannot be created");
    const QString date = hisDb().serverNow().toString(QStringLiteral("yyyy.MM.dd"));
    // The colons are the full-width ones, as Windows does not allow ":" in a file name. The date
    // is the database server's, the time comes from the program's clock.
    const QString time = clock().now().toString(QStringLiteral("HH：mm：ss"));
    return QDir(folder).filePath(date + u'_' + time + u'_' + fileNamePart(logName) + u'_' +
                                 fileNamePart(g_lastRequestId) + u'_' + kind + QStringLiteral(".txt"));
}

qsizetype itemBlockStart(const QStringList& lines)
{
    // Gives the index of the first line after the "[xmsfmx]" heading, or -1 without such a
    // heading. That index may equal the number of lines when nothing follows.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == u"[xmsfmx]")
            return i + 1;
    return -1;
}

// Items of four lines the block holds; the last may lack lines at the end of the file.
qint64 itemsInBlock(const QStringList& lines)
{
    const qsizetype at = itemBlockStart(lines);
    // Rounds up, so a last item with missing lines still counts: 8 lines give (8 + 3) / 4 = 2
    // items, 9 lines give 3.
    return at < 0 ? 0 : (lines.size() - at + 3) / 4;
}

// Stores the items of an item query reply in BM_YYSFTJ under one new number, left in
// reply.chargeStatId for the caller. ReadInsuranceReplyFile has already compared the item count
// with the block, so the loop cannot run far past the lines.
void insertItemQueryRows(InsuranceReply& reply, const QStringList& lines)
{
    db::Connection& db = hisDb();
    reply.chargeStatId = db.nextValue(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    const qsizetype at = itemBlockStart(lines);
    if (at < 0)
        return;
    const int count = reply.prescriptionItemCount.trimmed().toInt();
    // One save around all the rows: an error at a later item leaves none of the earlier ones
    // behind.
    db::SaveScope save(db);
    for (int item = 0; item < count; ++item) {
        QString v[4];
        for (int k = 0; k < 4; ++k) {
            // Items lie one after another, four lines each: the second line (k = 1) of the third
            // item (item = 2) is at + 9. A line beyond the end of the file is stored as empty
            // text.
            const qsizetype n = at + qsizetype(item) * 4 + k;
            v[k] = n < lines.size() ? lines[n].trimmed() : QString();
        }
        save.exec(QStringLiteral("insert into BM_YYSFTJ(ID0000,BMBH00,BZSM01,BZSM02,BZSM03,SJYSXM) "
                                 "values(:ID0000,:BMBH00,:BZSM01,:BZSM02,:BZSM03,:SJYSXM)"),
                  {{QStringLiteral("ID0000"), reply.chargeStatId}, {QStringLiteral("BMBH00"), 0},
                   {QStringLiteral("BZSM01"), v[0]}, {QStringLiteral("BZSM02"), v[1]},
                   {QStringLiteral("BZSM03"), v[2]}, {QStringLiteral("SJYSXM"), v[3].left(255)}});
    }
    save.commit();
}

// Operations that bring in a patient's card data: the swipes and the two registrations. A
// successful reply to one of them leads to the blacklist upkeep.
bool isCardOperation(const QString& operation)
{
    static const QStringList names{QStringLiteral("门诊挂号_刷卡"), QStringLiteral("门诊收费_刷卡"),
                                   QStringLiteral("体检挂号_刷卡"), QStringLiteral("体检收费_刷卡"),
                                   QStringLiteral("门诊挂号_挂号"), QStringLiteral("体检挂号_挂号")};
    return names.contains(operation);
}

} // namespace

InsuranceClientLink& insuranceClientLink()
{
    // Created on first use and kept until the program ends, so the returned reference stays valid
    // when no other link is installed.
    static FileLink files;
    return g_link ? *g_link : files;
}

void setInsuranceClientLink(InsuranceClientLink* link)
{
    g_link = link;
}

QByteArray EncodeRequestLines(const QStringList& lines)
{
    QByteArray out;
    // Each line, the last one included, ends with CR LF, and the text goes out in GBK.
    for (const QString& line : lines)
        out += text::toGbk(line) + "\r\n";
    return out;
}

QStringList DecodeReplyLines(const QByteArray& bytes)
{
    QStringList lines = ini::decodeText(bytes).split(u'\n');
    // The CR is dropped before the last line is tested, so a file ending in CR LF leaves a truly
    // empty last entry. "a\r\nb\r\n" thus gives "a" and "b". A single empty line is removed at the
    // end; blank lines further up keep their place, which matters because items are read by
    // position.
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString InsuranceRequestSection(const QString& operation)
{
    const Operation* op = findOperation(operation);
    // Empty for an unknown operation and for one whose section the generic writer does not write.
    return op ? sectionLine(op->request, op->requestKind) : QString();
}

QString InsuranceReplySection(const QString& operation)
{
    const Operation* op = findOperation(operation);
    return op ? sectionLine(op->reply, op->replyKind) : QString();
}

// Builds and writes the request of a table operation. It may ask the operator questions on the way
// and fills visitKind, and for a rural-coop swipe also personId and name, in the caller's request.
// False comes back when a folder is missing and cannot be made; a failed write throws.
bool WriteInsuranceRequestFile(Ask& ask, const QString& operation, InsuranceRequest& request, const QString& ruralCoopMark,
                               qint64 patientId)
{
    if (!ensureFolders(ask))
        return false;
    session::gCardPortInUse = QStringLiteral("1");
    request.visitKind = QStringLiteral("普通");
    removeStaleFiles();

    // An operation that is unknown or has no request section adds no lines here; the file then
    // holds the id line and whatever the rural-coop question adds.
    const Operation* op = findOperation(operation);
    QStringList lines;
    QString logName = operation;
    if (op && op->request) {
        // With the interface kind "sy" a registration is a maternity one. The class stored here is
        // what reversalSection later reads to choose the "sy" section for the reversal.
        if (op->keys == Keys::Registration && session::loginIni.insuranceClient.interfaceKind == u"sy") {
            request.visitKind = QStringLiteral("生育");
            markMaternityRegistration(request.regOutpatientNo);
        }
        const bool classRule = op->keys == Keys::RegistrationReversal || op->keys == Keys::ChargeReversal;
        lines << (classRule ? reversalSection(*op, request) : sectionLine(op->request, op->requestKind));
        lines << QStringLiteral("request=TRUE");
        appendKeys(ask, lines, *op, request, ruralCoopMark);
        // Names the log copy by the section line, but without "sy" for the two reversals, since
        // classRule takes the plain section. One-card operations keep the operation's own name.
        if (!op->oneCard)
            logName = classRule ? sectionLine(op->request, false) : lines.first();
    }

    // The certificate number on record ("0" when none) and the name the operator is offered.
    QString ruralCoopNo = QStringLiteral("0");
    QString ruralCoopName;

    QString folder;
    // The question stands last in the condition, so the operator sees it only when the rest holds:
    // a swipe outside the checkups, a rural-coop folder configured, the parameter off and a mark
    // other than "-1". The preset answer is No.
    if (operation.contains(u"刷卡") && !operation.contains(u"体检") && !session::gRuralCoopExchangeDir.isEmpty() &&
        !session::chargeParameters.insurance.paramSfxmybjk && ruralCoopMark != u"-1" &&
        ask.message(QStringLiteral("询问"), QStringLiteral("是农村合作医疗病人吗？"), Icon::Question, Buttons::YesNo,
                    Answer::No) == Answer::Yes) {
        if (patientId != 0) {
            const db::ResultSet rows = hisDb().query(
                QStringLiteral("select YBKH00, YBID00, BRXM00 from BM_BRXXB0 where BRID00=:LVBRID00"),
                {{QStringLiteral("LVBRID00"), patientId}});
            if (!rows.empty()) {
                ruralCoopNo = rows.first().str(u"YBID00").trimmed();
                ruralCoopName = rows.first().str(u"BRXM00").trimmed();
            }
        }
        const QString number = notEmptyOrZero(ruralCoopNo)
                                   ? typedText(ask, QStringLiteral("请输入该合作医疗病人的医疗证号:"), ruralCoopNo)
                                   : typedText(ask, QStringLiteral("请输入该合作医疗病人的医疗证号!"), QString());
        // The typed number replaces the personal id even when it is empty. Without a number no id,
        // card or name line is added, but the request still goes to the rural-coop folder.
        request.personId = number;
        if (!number.isEmpty()) {
            lines << QStringLiteral("id0000=") + number << QStringLiteral("cardno=") + number;
            const QString name = typedText(ask, QStringLiteral("请输入该合作医疗病人姓名:"), ruralCoopName);
            request.name = name;
            if (!name.isEmpty())
                lines << QStringLiteral("yy_xming0=") + name;
        }
        // Without a swipe question the folder follows the data: a personal id that is neither
        // blank nor "0", and either equal to the card number or backed by mark "1", leads to the
        // rural-coop folder. The rest goes to the insurance folder.
        folder = session::gRuralCoopExchangeDir;
    } else if ((request.cardNo == request.personId || ruralCoopMark == u"1") && notEmptyOrZero(request.personId) &&
               !session::gRuralCoopExchangeDir.isEmpty()) {
        folder = session::gRuralCoopExchangeDir;
    } else {
        folder = session::loginIni.insuranceClient.exchangeDir;
    }

    const QStringList written = writeMarked(lines, folder);
    if (session::chargeParameters.insurance.paramYbbrcyjssfbcwj == u"Y")
        LogInsuranceRequestFile(written, folder, logName, request.cardNo, request.name);
    // Set after writeMarked, which has just put the flag back to "N"; in the other order the reply
    // would be parsed with the wrong flag.
    g_maternityFlag = request.maternityDiseaseFlag;
    return true;
}

QString RefusedSettlementDocNo()
{
    return g_refusedDocNo;
}

// Writes a request whose lines the caller has already built; it only adds the id. A settlement
// passes its total, which switches on the check of the reply against it, while nullopt leaves that
// check out.
bool SaveInsuranceRequest(Ask& ask, QStringList lines, const QString& folder, std::optional<Money> settlementTotal)
{
    if (!ensureFolders(ask))
        return false;
    if (!insuranceClientLink().ensureFolder(folder)) {
        questionBox(ask, QStringLiteral("医保交换文件的目录") + folder + QStringLiteral("创建不成功,医保操作失败!"));
        return false;
    }
    removeStaleFiles();
    // removeStaleFiles knows the two configured folders; a third one given by the caller is
    // cleared here.
    if (folder != session::loginIni.insuranceClient.exchangeDir && folder != session::gRuralCoopExchangeDir)
        insuranceClientLink().removeExchangeFiles(folder);
    writeMarked(lines, folder);
    // Has to follow writeMarked, which resets the total; set earlier, it would be lost and the
    // settlement's reply would go unchecked against it.
    g_settlementTotal = settlementTotal;
    return true;
}

// One step of the wait: true once a reply can be read. The operation's name plays no part; whether
// the section fits is decided by ReadInsuranceReplyFile.
bool InsuranceReplyReady(const QString&)
{
    const std::optional<LocatedReply> at = locateReply();
    if (!at) {
        g_seenReply.reset();
        return false;
    }
    // Folder, size and time unchanged: the earlier verdict stands and the file is not opened. A
    // reply still being written is looked at again once its size or time changes.
    if (g_seenReply && g_seenReply->folder == at->folder && g_seenReply->stamp == at->stamp)
        return g_seenReply->ready;
    bool ready = false;
    if (refusalBeforeReading(at->stamp).isEmpty()) {
        const std::optional<QByteArray> bytes = readLocated(*at);
        if (!bytes)
            return false;   // gone or unreadable for the moment: looked at again next time
        const QStringList lines = DecodeReplyLines(*bytes);
        ready = replyComplete(lines);
        if (ready && !replyIsOurs(lines)) {
            logRefusalOnce("it answers another request");
            ready = false;
        }
    }
    // Remembered for a refusal as well, so a file that is too old or not ours is not decoded at
    // each poll.
    g_seenReply = SeenReply{at->folder, at->stamp, ready};
    return ready;
}

// Reads and checks the reply of the request written last. A file that is absent or unreadable
// throws; a reply that is refused comes back as a fresh InsuranceReply with success "FALSE" and
// the reason, so none of its parsed values reach the caller.
InsuranceReply ReadInsuranceReplyFile(const QString& operation)
{
    InsuranceReply reply;
    g_refusedDocNo.clear();
    const QString accepted = InsuranceReplySection(operation);
    const std::optional<LocatedReply> at = locateReply();
    if (!at)
        throw std::runtime_error("the insurance client's reply file cannot be read");
    // Starts from an empty reply on purpose: values already parsed from the refused file are left
    // behind.
    const auto fail = [](const QString& error) {
        InsuranceReply refused;
        refused.success = QStringLiteral("FALSE");
        refused.error = error;
        return refused;
    };
    // Checked again although the wait has done so: the file may have been replaced since, and a
    // caller may read without waiting.
    if (const QString refusal = refusalBeforeReading(at->stamp); !refusal.isEmpty())
        return fail(refusal);
    const std::optional<QByteArray> bytes = readLocated(*at);
    if (!bytes)
        throw std::runtime_error("the insurance client's reply file cannot be read");
    const QStringList lines = DecodeReplyLines(*bytes);

    QString first = lines.value(0);
    // A workstation without an interface kind also accepts the "sy" form of a section: "[symzgh]"
    // loses the two letters after the bracket and compares as "[mzgh]".
    if (session::loginIni.insuranceClient.interfaceKind.isEmpty() && first.contains(u"[sy"))
        first.remove(first.indexOf(u"[sy") + 1, 2);
    // The second test is needed because an operation without a reply section has an empty accepted
    // name, which a blank first line would match.
    if (first.trimmed() != accepted || accepted.isEmpty())
        return fail(QStringLiteral("接口文件类型不对！"));
    if (!replyIsOurs(lines))
        return fail(NotThisRequest);
    // The first two lines, section and completion, are not values. The flag sent with the request
    // goes along, as the reply's own maternity entry is a text.
    for (qsizetype i = 2; i < lines.size(); ++i)
        ParseInsuranceReplyLine(reply, lines[i], g_maternityFlag);
    // Names the first value found out of range, or is empty. The checks below run only while it is
    // empty, so that first finding is the one reported.
    QString outOfRange = InsuranceReplyRangeError(reply);
    // An item count larger than the block can hold is refused here, before insertItemQueryRows
    // loops over it: a count of 3 with 8 item lines fails, as they make 2 items.
    if (outOfRange.isEmpty() && accepted == u"[xmsfcx]" &&
        reply.prescriptionItemCount.trimmed().toLongLong() > itemsInBlock(lines))
        outOfRange = QStringLiteral("cfxms0");
    // A settlement's reply is checked against what its request sent before any value is used.
    const bool settledByInsurer = g_settlementTotal && reply.succeeded();
    if (outOfRange.isEmpty() && settledByInsurer)
        outOfRange = SettlementReplyError(reply, *g_settlementTotal);
    if (!outOfRange.isEmpty()) {
        qCWarning(lcInsExchange) << "insurance reply refused: value out of range," << outOfRange;
        // The insurer settled what the program refuses: its document is kept for the reversal.
        g_refusedDocNo = settledByInsurer ? reply.docSerialNo.trimmed() : QString();
        return fail(ValueOutOfRange + outOfRange);
    }
    // A reply with a personal id but no card number uses the id as card number. This comes before
    // the log copy and the blacklist upkeep, which are both given the card number.
    if (!reply.personId.trimmed().isEmpty() && reply.cardNo.trimmed().isEmpty())
        reply.cardNo = reply.personId;
    if (accepted == u"[xmsfcx]")
        insertItemQueryRows(reply, lines);
    if (session::chargeParameters.insurance.paramYbbrcyjssfbcwj == u"Y")
        LogInsuranceReplyFile(at->folder, accepted, reply.cardNo, reply.name);

    // Left to the end, because the upkeep can still turn this reply into a failed one when the
    // sub-centre is not found.
    if (session::chargeParameters.patients.useVisitCard != u"N" && isCardOperation(operation) && reply.success == u"TRUE" &&
        reply.error.trimmed().isEmpty())
        UpkeepInsuranceCardBlacklist(reply);
    return reply;
}

void UpkeepInsuranceCardBlacklist(InsuranceReply& reply)
{
    // With this parameter on, the centre's name is looked up from the reply. Without a match the
    // reply is changed to failed, with the message as its error, and the blacklist is not touched.
    if (session::chargeParameters.interfaces.zyXnhfzxmc == u"Y") {
        reply.centreName = InsuranceSubCentreName(reply);
        if (reply.centreName.isEmpty()) {
            const QString text = QStringLiteral("医保接口返回值行政区号:[XZQH00=") + reply.areaCode +
                                 QStringLiteral("]在表BM_DQFZX0中找不到所对应的分中心名称,请与系统管理员联系!");
            operatorAsk().message(QStringLiteral("提示"), text, Icon::Question, Buttons::Ok, Answer::Ok);
            reply.success = QStringLiteral("FALSE");
            reply.error = text;
            return;
        }
    }
    db::Connection& db = hisDb();
    // The centre's name is translated into the insurance class the procedure expects.
    const QString insClass = db.queryValue(QStringLiteral("SELECT YBLB00 FROM IC_YBBRLB WHERE YBMC00 = :mc LIMIT 1"),
                                           {{QStringLiteral("mc"), reply.centreName}})
                                 .toString();
    // Joins the caller's save when one is open; reply values are bound, never pasted.
    try {
        db::SaveScope save(db);
        db::StoredProc proc(db, QStringLiteral("SP_IC_YBHMD0_COMMIT"));
        proc.set(QStringLiteral("V_YBZXLB"), insClass);
        proc.set(QStringLiteral("V_YBKH00"), reply.cardNo);
        proc.set(QStringLiteral("V_YBID00"), reply.personId);
        proc.set(QStringLiteral("V_XM0000"), reply.name);
        proc.set(QStringLiteral("V_ZT0000"), reply.cardStateName.trimmed());
        proc.execProc();
        save.commit();
    } catch (const db::DbError& e) {
        // A database error is shown to the operator but does not fail the reply: the card data
        // already read stays usable.
        operatorAsk().message(QStringLiteral("医保卡黑名单操作失败"), e.text(), Icon::Question, Buttons::Ok, Answer::Ok);
    }
}

// Asks about the insurance folder alone and says nothing of the file's age or content;
// InsuranceReplyReady judges those.
bool InsuranceReplyFilePresent()
{
    return insuranceClientLink().replyStamp(session::loginIni.insuranceClient.exchangeDir).has_value();
}

void WithdrawInsuranceRequest()
{
    insuranceClientLink().withdrawRequest(session::loginIni.insuranceClient.exchangeDir);
}

QString LastInsuranceRequestId()
{
    return g_lastRequestId;
}

QString InsuranceExchangeLogFolder()
{
    // The server's date names the month's folder, so workstations with a wrong clock still file
    // their copies under the right month.
    const QDateTime server = hisDb().serverNow();
    return QDir(workstation::folder())
        .filePath(server.toString(QStringLiteral("yyyy")) + u'年' + server.toString(QStringLiteral("MM")) +
                  QStringLiteral("月医保文件交换日志"));
}

// Card number and patient name stay out of the copy's name: they come from outside the program.
void LogInsuranceRequestFile(const QStringList& lines, const QString&, const QString& logName, const QString&,
                             const QString&)
{
    QFile file(logCopyPath(logName, QStringLiteral("Request")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the insurance request copy cannot be written");
    file.write(EncodeRequestLines(lines));
}

void LogInsuranceReplyFile(const QString& folder, const QString& logName, const QString&, const QString&)
{
    // Reads the file again to keep the client's exact bytes, not the decoded lines. If the client
    // has taken the file away meanwhile, there is simply no copy.
    const std::optional<QByteArray> bytes = insuranceClientLink().readReply(folder, MaxInsuranceReplyBytes);
    if (!bytes)
        return;
    QFile file(logCopyPath(logName, QStringLiteral("Reply")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the insurance reply copy cannot be written");
    file.write(*bytes);
}

// Adds one row to BM_YBJKRZ for a step of a settlement, provided settleLogging is "Y"; otherwise
// it returns before touching the database.
void WriteInsuranceInterfaceLog(const QString& patientId, const QString& regNo, const QString& patientName,
                                const QString& operation, const QString& step, const QString& state,
                                const QString& content, const QString& settlementNo)
{
    if (session::loginIni.insuranceClient.settleLogging != u"Y")
        return;
    db::Connection& db = hisDb();
    // Taken once, so the date and the time columns belong to the same moment even around midnight.
    const QDateTime now = clock().now();
    db::SaveScope save(db);
    const qint64 id = db.nextValue(QStringLiteral("SQ_BM_YBJKRZ_ID0000"));
    save.exec(QStringLiteral("insert into BM_YBJKRZ(ID0000,BRID00,GHH000,BRXM00,CZLX00,JKLX00,CZZT00,CZRQ00,CZSJ00,"
                             "CZYXM0,JKNR00,JZDH00,MZLX00) values(:ID0000,:LVBRID00,:LVGHH000,:LVBRXM00,:LVCZLX00,"
                             ":LVJKLX00,:LVCZZT00,:LVCZRQ00,:LVCZSJ00,:LVCZYXM0,:LVJKNR00,:lvJZDH00,:lvMZLX00)"),
              {{QStringLiteral("ID0000"), id},
               {QStringLiteral("LVBRID00"), patientId},
               {QStringLiteral("LVGHH000"), regNo},
               {QStringLiteral("LVBRXM00"), patientName},
               {QStringLiteral("LVCZLX00"), operation},
               {QStringLiteral("LVJKLX00"), step},
               {QStringLiteral("LVCZZT00"), state},
               {QStringLiteral("LVCZRQ00"), now.toString(QStringLiteral("yyyyMMdd"))},
               {QStringLiteral("LVCZSJ00"), now.toString(QStringLiteral("HH:mm:ss"))},
               {QStringLiteral("LVCZYXM0"), session::gOperatorName},
               {QStringLiteral("LVJKNR00"), content},
               {QStringLiteral("lvJZDH00"), settlementNo},
               {QStringLiteral("lvMZLX00"), QStringLiteral("0")}});
    save.commit();
}

// Returns the exchange to its state before the first request: with no valid write time, a reply
// still lying in a folder is refused until a new request is written. An installed link stays in
// place.
void resetInsuranceExchange()
{
    g_lastRequestId.clear();
    g_requestCounter = 0;
    g_requestWritten = {};
    g_seenReply.reset();
    g_loggedRefusals.clear();
    g_settlementTotal.reset();
    g_refusedDocNo.clear();
    g_maternityFlag = QStringLiteral("N");
}

} // namespace his::interfaces
