/*
 * Drives the insurance client, a separate program, by writing request lines into its folder and
 * polling for its reply, and builds card reading, port release and card replacement on that
 * exchange. InsuranceClientRunning has to run first, because readCard looks only at the presence
 * it stored. A card request goes through ClientCardRequestLines, saveRequest and
 * WaitForInsuranceReply before release, oneCard or swipe takes the reply apart. The state of the
 * reader port is kept in session::gCardPortInUse, which outlives each call. The registration,
 * replacement and centre checks wait through the installed dialog instead, and replacement then
 * stores its results in the database.
 */
#include "InsuranceClientCards.h"

#include "CardReading.h"
#include "InsuranceExchange.h"
#include "InsuranceReply.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/ErrorChannel.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcInsuranceCards, "his.interfaces.insurance")

namespace his::interfaces {

namespace {


QString readFailed()
{
    return QStringLiteral("医保读卡失败,请重试");
}
QString refusedWith(const QString& line)
{
    return QStringLiteral("医保读卡失败,") + line;
}

// The reply of a card request: nothing when it cannot be read.
std::optional<QStringList> loadReply(const QString& folder)
{
    const std::optional<QByteArray> bytes = insuranceClientLink().readReply(folder, MaxInsuranceReplyBytes);
    if (!bytes)
        return std::nullopt;
    return DecodeReplyLines(*bytes);
}

// Loads the reply, pausing before each further try.
std::optional<QStringList> loadReplyRetrying(const QString& folder, std::initializer_list<int> pauses)
{
    // One try comes before the first pause, so {200} means at most two reads and {400, 800} at
    // most three. WaitForInsuranceReply only sees that a reply has a stamp, not that it can be
    // read, which is why further tries are worthwhile.
    std::optional<QStringList> reply = loadReply(folder);
    for (int ms : pauses) {
        if (reply)
            break;
        PauseMs(ms);
        reply = loadReply(folder);
    }
    return reply;
}

// The value is cut before it is trimmed, so blanks right after the "=" count towards maxChars. A
// line without "=" gives an empty value, whereas keyBeforeEquals then returns the whole line.
QString valueAfterEquals(const QString& line, int maxChars)
{
    const qsizetype eq = line.indexOf(u'=');
    return (eq < 0 ? QString() : line.mid(eq + 1)).left(maxChars).trimmed();
}
QString keyBeforeEquals(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line.trimmed() : line.left(eq).trimmed();
}

// Turns an exception from the link into a logged false, so callers have a single kind of failure
// to handle. The folder is ensured first because the request is written into it.
bool saveRequest(const QString& folder, const QStringList& lines)
{
    try {
        if (!insuranceClientLink().ensureFolder(folder))
            return false;
        insuranceClientLink().writeRequest(folder, EncodeRequestLines(lines));
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcInsuranceCards) << "card request not written:" << e.what();
        return false;
    }
}

// The card service over the client's folders (request.txt and reply.txt of the default folder,
// the railway folder for a release).
class FileClientCards : public InsuranceClientCards {
public:
    bool clientRunning(const QString& windowClass) override;
    bool readCard(const QString& mode, QString& out1, QString& out2) override;

private:
    // The three reply readers below run only after WaitForInsuranceReply has seen an answer;
    // readCard picks one by mode.
    bool release();
    bool oneCard(QString& out1);
    bool swipe(const QString& mode, QString& out1, QString& out2);
};

// What the last look for the clients found.
struct ClientPresence {
    // True when either program was found, so it also holds while only the railway client runs;
    // gRailwayClientRunning tells the two apart.
    bool insuranceRunning = false;
};
ClientPresence& clientPresence()
{
    static ClientPresence presence;
    return presence;
}

// The probe and the wait dialog are lent by the windows; an empty function here stands for
// "nothing found" and "wait failed".
std::function<bool(const QString&)> g_probe;
std::function<bool(SplashTimer, InsuranceReply&)> g_wait;
// Not owned and not deleted here; while it is null, insuranceClientCards falls back to the file
// exchange.
InsuranceClientCards* g_service = nullptr;

bool FileClientCards::clientRunning(const QString& windowClass)
{
    // No window of another program can be found here: the client is known by its process.
    Q_UNUSED(windowClass);
    // Set back to "N" before the look, so that a railway client closed since the last look does
    // not stay marked as running.
    gRailwayClientRunning = QStringLiteral("N");
    bool running = false;
    // A blank program name or a missing probe counts as not running, which keeps an unconfigured
    // client from ever being asked for.
    const auto runs = [](const QString& exe) { return !exe.trimmed().isEmpty() && g_probe && g_probe(exe.trimmed()); };
    if (runs(session::loginIni.insuranceClient.clientExe))
        running = true;
    if (runs(session::gRailwayClientExe)) {
        gRailwayClientRunning = QStringLiteral("Y");
        running = true;
    }
    return running;
}

// Clears old files, writes the request, waits, then lets the reader for the mode judge the reply.
// The order matters: a reply left over from an earlier exchange would satisfy the wait at once and
// be taken for the new answer.
bool FileClientCards::readCard(const QString& mode, QString& out1, QString& out2)
{
    out1.clear();
    out2.clear();
    const bool insRunning = InsuranceClientFoundRunning();
    const bool railRunning = gRailwayClientRunning == u"Y";
    if (insRunning)
        insuranceClientLink().removeExchangeFiles(session::loginIni.insuranceClient.defaultDir);
    if (railRunning && mode == u"0")
        insuranceClientLink().removeExchangeFiles(session::gRailwayInsuranceDir);

    const QStringList lines = ClientCardRequestLines(mode);
    bool saved = false;
    // Mode "0" is sent only to a client whose own port setting is "1", since only that one has a
    // port to free. The read modes go to the default folder whatever that setting says.
    if (!lines.isEmpty() && insRunning && (mode != u"0" || session::loginIni.insuranceClient.cardPortInUse == u"1"))
        saved = saveRequest(session::loginIni.insuranceClient.defaultDir, lines) || saved;
    // The railway folder receives nothing but the release request. With "|| saved" placed last,
    // this write is tried even when the first one succeeded, and one success is enough to go on
    // waiting.
    if (!lines.isEmpty() && mode == u"0" && railRunning && session::gRailwayCardPortInUse == u"1")
        saved = saveRequest(session::gRailwayInsuranceDir, lines) || saved;
    // With no request written there is no reply to wait for: the port is marked free and the
    // result is true with both outputs left empty. An unknown mode ends here too, as its request
    // lines are empty.
    if (!saved) {
        session::gCardPortInUse = QStringLiteral("0");
        return true;
    }
    if (!WaitForInsuranceReply()) {
        session::gCardPortInUse = QStringLiteral("0");
        return false;
    }
    if (mode == u"0")
        return release();
    if (mode == u"1")
        return oneCard(out1);
    return swipe(mode, out1, out2);
}

// Checks the same clients that readCard sent the release to, by the same settings. If both were
// asked, both have to answer with success before the port is marked free and gCardNo is cleared.
bool FileClientCards::release()
{
    if (InsuranceClientFoundRunning() && session::loginIni.insuranceClient.cardPortInUse == u"1") {
        const std::optional<QStringList> reply = loadReplyRetrying(session::loginIni.insuranceClient.defaultDir, {200});
        // An unreadable reply in the default folder ends the release as done: the port is marked
        // free, the request is withdrawn, and the railway reply is not looked at.
        if (!reply) {
            session::gCardPortInUse = QStringLiteral("0");
            insuranceClientLink().withdrawRequest(session::loginIni.insuranceClient.defaultDir);
            return true;
        }
        // value(2) is the third reply line and yields an empty string when the reply is shorter,
        // so a truncated reply counts as refused. The comparison is case-sensitive: "success=true"
        // does not pass.
        if (reply->value(2).trimmed() != u"success=TRUE")
            return false;
    }
    if (gRailwayClientRunning == u"Y" && session::gRailwayCardPortInUse == u"1") {
        const std::optional<QStringList> reply = loadReplyRetrying(session::gRailwayInsuranceDir, {200});
        if (!reply || reply->value(2).trimmed() != u"success=TRUE")
            return false;
    }
    gCardNo.clear();
    session::gCardPortInUse = QStringLiteral("0");
    return true;
}

// Takes the raw card data from the fourth reply line, at most 50 characters after the "=", and
// leaves the decoding to OneCardNumberFromData. out1 and the port mark change only on success.
bool FileClientCards::oneCard(QString& out1)
{
    const std::optional<QStringList> reply = loadReplyRetrying(session::loginIni.insuranceClient.defaultDir, {300});
    if (!reply) {
        session::ShowWarningBox(readFailed());
        return false;
    }
    const QString line4 = reply->value(3);
    if (reply->value(2).trimmed() != u"success=TRUE") {
        session::ShowWarningBox(refusedWith(line4));
        return false;
    }
    const QString number = OneCardNumberFromData(valueAfterEquals(line4.trimmed(), 50));
    if (number.isEmpty()) {
        session::ShowWarningBox(QStringLiteral("医保读卡失败,非法卡类型！") + line4);
        return false;
    }
    // After a one-card read the port is marked as held, which makes a later ReclaimCardReaderPort
    // ask the client to free it.
    session::gCardPortInUse = QStringLiteral("1");
    out1 = number;
    return true;
}

// Expects "reply=TRUE", "success=TRUE", "cardno=..." and "id0000=..." as the second to fifth reply
// lines. Mode "2" needs only the card number and returns it in out1; mode "3" returns the person's
// id in out1 and the card number in out2.
bool FileClientCards::swipe(const QString& mode, QString& out1, QString& out2)
{
    const std::optional<QStringList> reply = loadReplyRetrying(session::loginIni.insuranceClient.defaultDir, {400, 800});
    if (!reply) {
        session::ShowWarningBox(readFailed());
        return false;
    }
    const QStringList& lines = *reply;
    // Mode "3" keeps the whole fourth line, key included, in gCardNo. This happens before the
    // success checks, so the line is there after a refused swipe as well.
    if (mode == u"3")
        gCardNo = lines.value(3);
    if (lines.value(2).trimmed() != u"success=TRUE" || lines.value(1).trimmed() != u"reply=TRUE") {
        session::ShowWarningBox(refusedWith(lines.value(3)));
        return false;
    }
    const QString line4 = lines.value(3).trimmed();
    if (keyBeforeEquals(line4) != u"cardno") {
        session::ShowWarningBox(refusedWith(lines.value(3)));
        return false;
    }
    const QString cardNo = valueAfterEquals(line4, 30);
    if (mode == u"2") {
        out1 = cardNo;
        return true;
    }
    out2 = cardNo;
    const QString line5 = lines.value(4).trimmed();
    QString id = valueAfterEquals(line5, 30);
    // One leading character that is not a digit is dropped before the length is judged: a letter
    // followed by 18 digits becomes an 18-character id and is kept whole.
    if (!id.isEmpty() && !id.front().isDigit())
        id = id.mid(1).left(29);
    // Ids of up to 15 characters and of exactly 18 stay as they are; any other length is cut to
    // 15, so 17 characters lose their last two.
    if (id.size() > 15 && id.size() != 18)
        id = id.left(15);
    if (keyBeforeEquals(line5) != u"id0000") {
        session::ShowWarningBox(refusedWith(lines.value(4)));
        // out2 was already filled from the card line, so it is emptied again to keep half a result
        // from reaching the caller.
        out2.clear();
        return false;
    }
    out1 = id;
    return true;
}

// A hexadecimal digit's value; -1 for another character.
int hexValue(QChar c)
{
    bool ok = false;
    const int v = QString(c).toInt(&ok, 16);
    return ok ? v : -1;
}

// Reads one row of XT_XTCS00 by name. A missing row, a null and a blank value all lead to the
// fallback, so the caller gets a usable code in each of these cases.
QString trimmedSetting(const char* name, const char* fallback)
{
    const db::Value v = hisDb().queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :n"),
                                           {{QStringLiteral("n"), QString::fromLatin1(name)}});
    const QString text = v.toString().trimmed();
    return v.isNull() || text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

// The database routine decides on the name from four reply fields, each trimmed first so that
// padding in the reply cannot spoil a match.
QString InsuranceSubCentreName(const InsuranceReply& reply)
{
    db::StoredProc proc(hisDb(), QStringLiteral("SF_SF_GETFZXMC"));
    proc.set(QStringLiteral("AS_XZQH00"), reply.areaCode.trimmed());
    proc.set(QStringLiteral("AS_DQMC00"), reply.areaName.trimmed());
    proc.set(QStringLiteral("AS_FZXMC0"), reply.centreName.trimmed());
    proc.set(QStringLiteral("AS_GZZTMC"), reply.workState.trimmed());
    proc.execProc();
    return proc.str(QStringLiteral("FZXMC0")).trimmed();
}

bool InsuranceClientFoundRunning()
{
    return clientPresence().insuranceRunning;
}

// Forgets only what the last look found; an installed service, probe or wait dialog stays in
// place.
void resetInsuranceClientCards()
{
    clientPresence() = {};
    gRailwayClientRunning = QStringLiteral("N");
}

// Starts as "N", so until InsuranceClientRunning has looked, the railway folder is neither cleared
// nor written by readCard.
QString gRailwayClientRunning = QStringLiteral("N");

InsuranceClientCards& insuranceClientCards()
{
    static FileClientCards files;
    return g_service ? *g_service : files;
}

// The pointer is kept as given, so the service must outlive its use; pass nullptr before
// destroying it.
void setInsuranceClientCards(InsuranceClientCards* service)
{
    g_service = service;
}

void setInsuranceClientProbe(std::function<bool(const QString&)> processRunning)
{
    g_probe = std::move(processRunning);
}

void setInsuranceWaitDialog(std::function<bool(SplashTimer, InsuranceReply&)> wait)
{
    g_wait = std::move(wait);
}

bool RunInsuranceWaitDialog(SplashTimer timer, InsuranceReply& reply)
{
    // Emptied before anything else, so that a failed or missing dialog cannot leave values of an
    // earlier card in the caller's reply.
    reply = InsuranceReply{};
    if (!g_wait) {
        qCWarning(lcInsuranceCards) << "no wait dialog for" << SplashTimerName(timer);
        return false;
    }
    return g_wait(timer, reply);
}

// Blocks the caller but keeps timers and other events running, so code reached from those can
// execute during the pause. User input is held back until the loop has ended, which keeps a click
// from starting a second card action meanwhile.
void PauseMs(int ms)
{
    std::unique_ptr<Timer> timer(timers().create(nullptr));
    QEventLoop loop;
    QObject::connect(timer.get(), &Timer::timeout, &loop, &QEventLoop::quit);
    timer->setSingleShot(true);
    timer->start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool InsuranceClientRunning(const QString& windowClass)
{
    const bool running = insuranceClientCards().clientRunning(windowClass);
    // Stored here and not in the service, so the later InsuranceClientFoundRunning gives the same
    // answer for an installed service as for the file exchange.
    clientPresence().insuranceRunning = running;
    return running;
}

bool ReadCardThroughInsuranceClient(const QString& mode, QString& cardNo, QString& id)
{
    const bool ok = insuranceClientCards().readCard(mode, cardNo, id);
    // Repeats what the file exchange does itself, so that the port mark is also right after a
    // release through an installed service.
    if (ok && mode == u"0")
        session::gCardPortInUse = QStringLiteral("0");
    return ok;
}

QStringList ClientCardRequestLines(const QString& mode)
{
    if (mode == u"0")
        return {QStringLiteral("[control]"), QStringLiteral("Request=true")};
    if (mode == u"1")
        return {QStringLiteral("[reset]"), QStringLiteral("request=true")};
    if (mode == u"2" || mode == u"3")
        return {QStringLiteral("[mzghsk]"), QStringLiteral("request=true")};
    return {};
}

// The third character is the card type and fixes where the number starts; the fourth is a
// hexadecimal count of bytes, two characters each. With "xx08" in front, the number starts at
// index 4 and takes 8 * 2 = 16 characters, then is filled with zeros on the right to 24.
QString OneCardNumberFromData(const QString& data)
{
    const QChar type = data.size() > 2 ? data.at(2) : QChar();
    int start = -1;
    if (type == u'0')
        start = 4;
    else if (type == u'1' || type == u'2' || type == u'4')
        start = 6;
    else if (type == u'3' || type == u'5' || type == u'6')
        start = 8;
    else if (type == u'7')
        start = 10;
    const QChar count = data.size() > 3 ? data.at(3) : QChar();
    // Digits below 7 are refused, while letters pass here and are checked by hexValue: "A" gives
    // 10 bytes, "G" gives -1 and an empty result.
    const bool countAllowed = (count >= u'7' && count <= u'9') || count.isLetter();
    const int bytes = hexValue(count);
    // A letter beyond F is no count: the read ends there.
    if (start < 0 || !countAllowed || bytes < 0)
        return {};
    QString number = data.mid(start, 2 * bytes).trimmed();
    // Only counts below 12 bytes are padded. "C" takes 24 characters and "F" takes 30, and neither
    // is filled or shortened.
    if (2 * bytes < 24)
        number = number.leftJustified(24, u'0');
    return number;
}

// Gives up after about 600 + 100 * 200 ms, some 20.6 seconds. It reports only that a reply exists
// in one of the two folders, not which one or what it says, so old files must be removed before
// the request is written.
bool WaitForInsuranceReply()
{
    PauseMs(600);
    // An unset folder is skipped, so a site without a railway client does not look up a reply
    // under an empty path.
    const auto answered = [](const QString& folder) {
        return !folder.isEmpty() && insuranceClientLink().replyStamp(folder).has_value();
    };
    for (int round = 0; round < 100; ++round) {
        if (answered(session::loginIni.insuranceClient.defaultDir) || answered(session::gRailwayInsuranceDir))
            return true;
        PauseMs(200);
    }
    return false;
}

// Does nothing when the port is already marked "0". Otherwise it clears the exchange folder,
// writes a request and waits; when the mark was "1", the reply must also report success before the
// port is marked free.
bool ReclaimCardReaderPort()
{
    const QString before = session::gCardPortInUse;
    if (before == u"0")
        return true;
    const QString folder = session::loginIni.insuranceClient.exchangeDir;
    insuranceClientLink().removeExchangeFiles(folder);
    const QStringList lines =
        before == u"1" ? QStringList{QStringLiteral("[control]"), QStringLiteral("Request=true")} : QStringList{};
    session::gCardPortInUse = QStringLiteral("1");
    saveRequest(folder, lines);
    if (!WaitForInsuranceReply()) {
        session::ShowWarningBox(QStringLiteral("医保接口程序未打开,请重试"));
        return false;
    }
    if (before != u"1")
        return true;
    const std::optional<QStringList> reply = loadReply(folder);
    if (!reply) {
        session::ShowWarningBox(readFailed());
        return false;
    }
    if (reply->value(2).trimmed() != u"success=TRUE") {
        session::ShowWarningBox(refusedWith(reply->value(3)));
        return false;
    }
    insuranceClientLink().removeExchangeFiles(folder);
    session::gCardPortInUse = QStringLiteral("0");
    return true;
}

// Returns a blank reply without contacting the client when paramSfybzhye is set. An exception is
// logged and not passed on, so the caller has to judge the outcome by the reply's contents.
InsuranceReply RequestRegistrationCardSwipe(Ask& ask, const QString& ruralCoopMark, qint64 patientId,
                                            const QString& cardNo, const QString& personId)
{
    InsuranceReply reply;
    if (session::chargeParameters.insurance.paramSfybzhye)
        return reply;
    try {
        InsuranceRequest request;
        request.cardNo = cardNo;
        request.personId = personId;
        WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), request, ruralCoopMark, patientId);
        RunInsuranceWaitDialog(SplashTimer::Timer_GouKa, reply);
    } catch (const std::exception& e) {
        qCWarning(lcInsuranceCards) << "registration card swipe:" << e.what();
    }
    return reply;
}

// Works in stages, each ending the replacement when it fails: find the patient, swipe through the
// client, confirm differences, store the insurance data, read the card in the hospital reader,
// then register and exchange it. The insurance data are committed before the hospital read, so
// they stay stored when a later stage fails.
bool ReplaceInsuranceCard(Ask& ask, qint64 patientId)
{
    if (patientId <= 0)
        return false;
    db::Connection& db = hisDb();
    const db::ResultSet patient =
        db.query(QStringLiteral("SELECT BRXM00, ICKH00, BRXB00, BRCSRQ, FBMC00 FROM VW_IC_YHXXB0 "
                                "WHERE BRID00 = :brid AND ZT0000 IN ('1','2') AND FBBH00 = 3"),
                 {{QStringLiteral("brid"), patientId}});
    if (patient.empty()) {
        session::ShowWarningBox(QStringLiteral("找不到持有效卡的医保病人！"));
        return false;
    }
    const QString name = patient.first().str(u"BRXM00").trimmed();
    const QString oldCard = patient.first().str(u"ICKH00").trimmed();
    const QString feeClassName = patient.first().str(u"FBMC00").trimmed();
    if (!ask.yes(QStringLiteral("读卡确认"), QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?")))
        return false;
    if (session::gHasInsCategoryZ) {
        const bool railway = ask.yes(QStringLiteral("确认"), QStringLiteral("是否铁路医保,确认吗?"));
        // Changes the session's exchange folder, not a local copy, so requests after this one use
        // the chosen folder too. Without gHasInsCategoryZ the folder stays as it was.
        session::loginIni.insuranceClient.exchangeDir = railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    }
    InsuranceRequest request;
    if (!WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), request, QString(), patientId)) {
        ask.tell(QStringLiteral("提示"), QStringLiteral("医保接口文件生成失败,医保操作失败!"));
        return false;
    }
    InsuranceReply reply;
    if (!RunInsuranceWaitDialog(SplashTimer::Timer_YBGH, reply))
        return false;
    const QString q = QStringLiteral("\"");
    // The operator has to agree to a different name because the name from the reply is what gets
    // stored below.
    if (name != reply.name.trimmed() &&
        !ask.yes(QStringLiteral("确认"), QStringLiteral("患者姓名 ") + q + name + q + QStringLiteral(" 与此医保卡姓名") + q +
                                              reply.name.trimmed() + q +
                                              QStringLiteral("不符,是否继续？如果继续，系统将变更患者姓名！")))
        return false;
    if (feeClassName != reply.centreName.trimmed() &&
        !ask.yes(QStringLiteral("确认"), QStringLiteral("患者所属医保中心") + q + feeClassName + q +
                                              QStringLiteral(" 与此医保卡中心") + q + reply.centreName.trimmed() + q +
                                              QStringLiteral("名称不符,是否继续？！")))
        return false;

    const QString cardNo = reply.cardNo.trimmed();
    const QString personId = reply.personId.trimmed();
    const QString sexCode = reply.sex.trimmed();
    QString sex;
    // The railway folder must be set as well as equal: two unset folders would otherwise compare
    // equal and make the swipe a railway one.
    const bool railway = session::loginIni.insuranceClient.exchangeDir == session::gRailwayInsuranceDir &&
                         !session::gRailwayInsuranceDir.isEmpty() && session::gHasInsCategoryZ;
    if (railway) {
        sex = sexCode == u"2" ? QStringLiteral("女") : QStringLiteral("男");
    } else {
        const QString ruralFlag =
            db.queryValue(QStringLiteral("SELECT SFXNH0 FROM IC_YBBRLB WHERE YBMC00 = :mc LIMIT 1"),
                          {{QStringLiteral("mc"), reply.centreName.trimmed()}})
                .toString()
                .trimmed();
        // The code that means male is a setting, and which setting applies depends on the card.
        // With paramYbbrxb at "1", a non-rural card whose number differs from the person's id
        // gives 男 for sex "1" and 女 for anything else, a blank included.
        const QString male = cardNo != personId && ruralFlag != u"1" ? session::chargeParameters.insurance.paramYbbrxb
                                                                      : trimmedSetting("ZY_NBBRXB", "0");
        sex = sexCode == male ? QStringLiteral("男") : QStringLiteral("女");
    }
    // The client's balance is a reply value: only a number goes in.
    const ReplyNumber read = ReadReplyNumber(reply.accountBalance);
    const std::optional<Money> balance = read.kind == ReplyNumber::Amount ? std::optional(read.amount) : std::nullopt;
    try {
        db::SaveScope save(db);
        db::StoredProc store(db, QStringLiteral("SP_SF_YBXX00_REG000"));
        store.set(QStringLiteral("AD_BRID00"), patientId);
        store.set(QStringLiteral("AS_YBKH00"), cardNo);
        store.set(QStringLiteral("AS_YBID00"), personId);
        store.set(QStringLiteral("AS_BRXM00"), reply.name.trimmed());
        store.set(QStringLiteral("AS_BRXB00"), sex);
        store.set(QStringLiteral("AS_DWMC00"), reply.employerName.trimmed());
        store.set(QStringLiteral("AS_ICZTMC"), reply.cardStateName.trimmed());
        store.set(QStringLiteral("AS_GZZTMC"), reply.workState.trimmed());
        store.set(QStringLiteral("AS_FZXMC0"), reply.centreName.trimmed());
        // A balance that could not be read as an amount is stored as a default Money; it does not
        // stop the replacement.
        store.set(QStringLiteral("AD_GRZHYE"), balance.value_or(Money()));
        store.set(QStringLiteral("AD_CZY000"), session::gOperatorId);
        store.execProc();
        // The procedure reports a refusal through its message text, not by an exception, so the
        // text has to be checked before the commit.
        if (!store.str(QStringLiteral("AS_YHMSG0")).trimmed().isEmpty()) {
            ask.tell(QStringLiteral("操作失败"), store.str(QStringLiteral("AS_YHMSG0")).trimmed(), Icon::Warning);
            return false;
        }
        save.commit();
    } catch (const std::exception& e) {
        qCWarning(lcInsuranceCards) << "insurance data not stored:" << e.what();
        return false;
    }

    if (session::chargeParameters.insurance.paramSfsyygkj)
        ask.tell(QStringLiteral("提示"), QStringLiteral("请将医保卡放入院内读卡器中！"));
    // A local copy goes into ReadIcCard, so the configured card type cannot be altered by the
    // call.
    QString kind = session::loginIni.insuranceClient.cardType;
    if (!ReadIcCard(QStringLiteral("2"), kind)) {
        ask.tell(QStringLiteral("提示"), QStringLiteral("请核对医保卡类是否设置正确后再重新读卡！"));
        return false;
    }
    const QString card = gCardNo.trimmed();
    if (card.isEmpty())
        return false;

    // Shows the message of a procedure that refused and returns true; an empty AS_YHMSG0 means it
    // accepted. Rolling back is left to the caller.
    const auto refused = [&](const db::StoredProc& proc) {
        const QString msg = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
        if (msg.isEmpty())
            return false;
        ask.tell(QStringLiteral("操作失败"), msg + u'\n' + proc.str(QStringLiteral("AS_SYSMSG")).trimmed(), Icon::Warning);
        return true;
    };
    // The stock entry and the card change share this save, so a refused change also takes back the
    // stock entry made just before it.
    db::SaveScope save(db);
    const db::ResultSet existing =
        db.query(QStringLiteral("SELECT COUNT(*) AS NUM, MIN(ZT0000) AS ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :card"),
                 {{QStringLiteral("card"), card}});
    const qint64 count = existing.empty() ? 0 : existing.first().integer(u"NUM");
    // The aggregate query yields a row even for an unknown card, with NUM 0, so the count is
    // tested before the state is read. A card known only with state "2" passes and skips the stock
    // entry.
    if (count > 0 && existing.first().str(u"ZT0000").trimmed() == u"1") {
        save.rollback();
        session::ShowWarningBox(QStringLiteral("该医保卡已经注册给患者了，不能再次注册！"));
        return false;
    }
    if (count == 0) {
        db::StoredProc stock(db, QStringLiteral("SP_SF_ICKRK0_REG000"));
        stock.set(QStringLiteral("P_ICKNBH"), gCardNoCopy.trimmed());
        stock.set(QStringLiteral("P_ICKH00"), card);
        stock.set(QStringLiteral("P_YWCZ00"), QStringLiteral("8"));
        stock.set(QStringLiteral("P_ICKMM0"), QString());
        stock.set(QStringLiteral("P_KLDH00"), kind);
        stock.set(QStringLiteral("P_KMH000"), cardNo);
        stock.set(QStringLiteral("P_SFDM00"), 0);
        stock.set(QStringLiteral("P_YGBH00"), session::gOperatorId);
        stock.execProc();
        if (refused(stock)) {
            save.rollback();
            return false;
        }
    }
    db::StoredProc change(db, QStringLiteral("SP_SF_ICK000_CHANGE"));
    change.set(QStringLiteral("as_ICKH00"), card);
    change.set(QStringLiteral("ad_BRID00"), patientId);
    change.set(QStringLiteral("as_OLDKH0"), oldCard);
    change.set(QStringLiteral("ad_CZY000"), session::gOperatorId);
    change.set(QStringLiteral("as_CZYXM0"), session::gOperatorName);
    change.set(QStringLiteral("ad_CZYKS0"), session::gDepartmentId);
    change.set(QStringLiteral("as_CARDBZ"), QStringLiteral("2"));
    change.set(QStringLiteral("as_CZBZ00"), QStringLiteral("1"));
    change.set(QStringLiteral("AS_YBZHYE"), 0);
    change.execProc();
    if (refused(change)) {
        save.rollback();
        return false;
    }
    save.commit();
    ask.tell(QStringLiteral("成功"), QStringLiteral("医保卡更换成功！"));
    return true;
}

// Compares the centre on record with the one a fresh swipe reports, so it needs the card in the
// reader and may wait in the dialog. The warning is returned as text; showing it is up to the
// caller.
QString CheckInsuranceCentreMatch(qint64 patientId, const QString& cardNo, const QString& personIdOnRecord)
{
    db::Connection& db = hisDb();
    const db::ResultSet own =
        db.query(QStringLiteral("SELECT e.YBMC00, e.SFXNH0 FROM BM_BRXXB0 a JOIN IC_YBBRLB e "
                                "ON a.YBLB00 = e.YBLB00 AND a.FBBH00 = e.FBBH00 WHERE a.BRID00 = :brid"),
                 {{QStringLiteral("brid"), patientId}});
    const QString hospitalCentre = own.empty() ? QString() : own.first().str(u"YBMC00").trimmed();
    const QString ruralFlag = own.empty() ? QString() : own.first().str(u"SFXNH0").trimmed();
    const QString personId = personIdOnRecord.trimmed();
    // A blank or "0" person id counts as an own card, as does a card number that differs from the
    // id without rural flag "1". Card "123" with id "123" is therefore not own, and its request
    // goes to the rural folder when one is set.
    const bool ownCard = (cardNo != personIdOnRecord && ruralFlag != u"1") || personId.isEmpty() || personId == u"0";
    const QString folder =
        ownCard || session::gRuralCoopExchangeDir.isEmpty() ? session::loginIni.insuranceClient.exchangeDir : session::gRuralCoopExchangeDir;
    // Marked and tracked like every exchange request, so the wait takes only its reply.
    const bool written = SaveInsuranceRequest(
        operatorAsk(), {u'[' + session::loginIni.insuranceClient.interfaceKind + QStringLiteral("mzghsk]"), QStringLiteral("request=TRUE")}, folder);
    // Stays empty when the request or the wait fails; a patient with a centre on record then gets
    // the warning with an empty client centre.
    QString clientCentre;
    InsuranceReply reply;
    if (written && RunInsuranceWaitDialog(SplashTimer::Timer_YBGH, reply)) {
        clientCentre = InsuranceSubCentreName(reply);
        // The client's own centre name steps in when the database has no sub-centre name for the
        // reply.
        if (clientCentre.isEmpty())
            clientCentre = reply.centreName.trimmed();
    }
    if (hospitalCentre == clientCentre)
        return {};
    return QStringLiteral("该病人在院内所属的医保中心[") + hospitalCentre + QStringLiteral("]同医保客户端的医保中心[") +
           clientCentre + QStringLiteral("]不一致！[是][否]到查询->门诊病人医保账号信息查询菜单下同步信息后再继续操作？");
}

} // namespace his::interfaces
