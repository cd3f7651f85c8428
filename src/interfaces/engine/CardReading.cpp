/*
 * Reads a card from one of the configured readers and finds its row in the register IC_YHXX00.
 * SetUpCardReaders first parses the settings texts into globals for ports, models and kinds.
 * ReadIcCard then tries readers and kinds in order, through the card library or the insurance
 * client, and leaves the numbers in gCardNo and gCardNoCopy. ReadIcCardRecord looks that pair up,
 * ReadValidIcCard lets only state 1 pass, and CheckPatientCard compares the card with the
 * patient's own. The steps hand data on through these globals, so one read must end before the
 * next begins.
 */
#include "CardReading.h"

#include "CardLibrary.h"
#include "InsuranceClientCards.h"
#include "common/engine/DateConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ini/IniFile.h"
#include "session/ErrorChannel.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCards, "his.interfaces.cards")

namespace his::interfaces {

using session::ReportError;
using session::gErrorDisplayMode;

int gCardReaderCount = 0;
std::array<int, MaxCardReaders> gCardReaderPorts{};
taICKJ gCardReaders;
taICKL gPatientCardTypeList;
taaICKL gCardTypeLists;
QStringList gCardTypeNames;
int gCardReaderPort = 0;
QString gCardReaderType;
int gCurrentReaderIndex = 0;
QString gCardNo;
QString gCardNoCopy;
QString gCardMode;

// Puts the card globals back to their start values, so nothing of an earlier card or configuration
// remains. A global added above needs its line here too.
void resetCardValues()
{
    gCardReaderCount = 0;
    gCardReaderPorts.fill(0);
    gCardReaders = {};
    gPatientCardTypeList = {};
    gCardTypeLists = {};
    gCardTypeNames.clear();
    gCardReaderPort = 0;
    gCurrentReaderIndex = 0;
    for (QString* v : {&gCardReaderType, &gCardNo, &gCardNoCopy, &gCardMode})
        v->clear();
}

namespace {

const QString End = QString::fromLatin1(CardKindListEnd);
// Codes of the routine itself beside the library's: no card, blank card or kinds exhausted.
constexpr int NoCardCode = 24;
// This code and the next lie below 23, so the kind loop of ReadIcCard stops at them; NoCardCode,
// 24, lets it go on to the next kind.
constexpr int ClientRefusedCode = 21;
constexpr int NotRegisteredCode = 5;
// The library's buffers are preset to this before every read.
constexpr int ReaderBufferLength = 140;
// gCardTypeNames holds ten slots: nine kinds and "END".
constexpr int MaxKindsPerReader = 9;
// Sites that want the last card number in a file for another program.
const QStringList CardNoFileSites = {QStringLiteral("970925"), QStringLiteral("970517")};


// The pieces before each ";", at most four.
QStringList semicolonPieces(const QString& text)
{
    // "1;100;" gives "1" and "100", while "1;100" without the closing ";" gives only "1". An empty
    // text gives no pieces.
    QStringList pieces = text.split(u';');
    pieces.removeLast();   // the text after the last ";" (or the whole text without one)
    if (pieces.size() > MaxCardReaders)
        pieces.erase(pieces.begin() + MaxCardReaders, pieces.end());
    return pieces;
}

// The group codes are left out, so a group cannot expand into another group. The text ends in a
// blank because conditions are appended to it.
const QString KindColumns = QStringLiteral("SELECT KLDH00, KLLB00, KHQZBH FROM IC_KLDM00 WHERE SYBZ00 <> '0' "
                                           "AND KLDH00 NOT IN ('ALL','YY-ALL','YB-ALL','CK','JMCK') ");

// A group code becomes the kinds of the table that belong to it; a single code is looked up and
// adds nothing when the table lacks it or has it switched off with SYBZ00 = '0'.
void appendExpanded(const QString& text, QStringList& list)
{
    // Codes are stored without blank padding.
    const QString entry = text.trimmed();
    db::ResultSet rows;
    if (entry == u"ALL" || entry == u"YY-ALL" || entry == u"YB-ALL") {
        QString sql = KindColumns;
        if (entry == u"YY-ALL")
            sql += QStringLiteral("AND KLLB00 = '0' ");
        else if (entry == u"YB-ALL")
            sql += QStringLiteral("AND KLLB00 = '1' ");
        // The sort order matters: it is the order in which ReadIcCard tries the kinds on a card.
        rows = hisDb().query(sql + QStringLiteral("ORDER BY SYBZ00, KLDH00"));
    } else {
        rows = hisDb().query(KindColumns + QStringLiteral("AND KLDH00 = :kind"), {{QStringLiteral("kind"), entry}});
    }
    for (const db::Row& row : rows)
        list << row.str(u"KLDH00").trimmed();
}

// The kinds a reader tries: the staff kinds for filter "0", else the reader's expanded list;
// always ending in "END".
QStringList kindsToTry(const QString& kindFilter, int reader)
{
    QStringList kinds;
    if (kindFilter == u"0") {
        kinds << session::gStaffCardType;
        if (!session::gStaffCardType2.isEmpty())
            kinds << session::gStaffCardType2;
    } else {
        kinds = gCardTypeLists[size_t(reader)];
    }
    // Whatever follows the first end mark is dropped and one mark is put back at the end. Of
    // twelve kinds the last three are cut off and not tried.
    const qsizetype end = kinds.indexOf(End);
    if (end >= 0)
        kinds.erase(kinds.begin() + end, kinds.end());
    if (kinds.size() > MaxKindsPerReader)
        kinds.erase(kinds.begin() + MaxKindsPerReader, kinds.end());
    kinds << End;
    return kinds;
}

// A blank card as the readers report one.
bool isBlankCard(const QString& buffer)
{
    const QString fs(15, u'F');
    const QString zeros(15, u'0');
    if (buffer.mid(0, 4) == u"9D01" && buffer.mid(14, 10) == QString(10, u'0'))
        return true;
    // A long buffer is judged by the 15 characters from position 14, a short one by its first 15.
    // The preset of 140 zeros also counts as blank, so a library that reports success without
    // touching the buffer does not yield a card number.
    if (buffer.size() > 30) {
        const QString part = buffer.mid(14, 15);
        return part == fs || part == zeros;
    }
    const QString head = buffer.mid(0, 15);
    return head == fs || head == zeros;
}

// The zero-based position of the first character that is no digit, A-Z or "@"; -1 when none.
// An empty number fails at position 0.
int firstInvalidCharacter(const QString& number)
{
    // "A12b" gives 3, as small letters are refused; a blank inside or after the number is refused
    // as well.
    if (number.isEmpty())
        return 0;
    for (int i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'@';
        if (!ok)
            return i;
    }
    return -1;
}

QString withKindPrefix(const QString& number, const QString& prefix)
{
    // "MT12345" becomes "MTYB12345" whatever the prefix is. The length comes from the trimmed
    // text, so blanks after an MT number are lost; other numbers keep theirs.
    if (number.startsWith(u"MT"))
        return QStringLiteral("MTYB") + number.mid(2, number.trimmed().size() - 2);
    return prefix + number;
}

bool registeredCard(const QString& ickh)
{
    return !hisDb().query(QStringLiteral("SELECT ICKNBH FROM IC_YHXX00 WHERE ICKH00 = :ickh"),
                          {{QStringLiteral("ickh"), ickh}}).empty();
}

// A swipe through the client gives the person's id (gCardNo) and the card number (gCardNoCopy):
// finds the hospital's registered card for it. True when found.
bool findRegisteredInsuranceCard(const QString& prefix)
{
    // Kept aside because the conversion to 18 characters below overwrites gCardNo, while the last
    // lookup needs the id as the client gave it.
    const QString personId = gCardNo.trimmed();
    // Tried in turn: the card number, the person's id as given, the id widened from 15 to 18
    // characters, and last the cards of the patient with this insurance id. Each success leaves
    // the same number in both globals.
    if (registeredCard(prefix + gCardNoCopy)) {
        gCardNo = gCardNoCopy;
        return true;
    }
    if (registeredCard(prefix + gCardNo)) {
        gCardNoCopy = gCardNo;
        return true;
    }
    if (gCardNo.trimmed().size() == 15) {
        gCardNo = common::ConvertIdNumber15To18(gCardNo.trimmed()).trimmed();
        if (registeredCard(prefix + gCardNo)) {
            gCardNoCopy = gCardNo;
            return true;
        }
    }
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE YBID00 = :ybid) "
                       "AND ZT0000 IN ('0','1') LIMIT 1"),
        {{QStringLiteral("ybid"), personId}});
    if (rows.empty())
        return false;
    // Skips the first four characters of the stored number, the place of the prefix, because
    // ReadIcCard puts the prefix in front again for kinds of class "1".
    gCardNo = rows.first().str(u"ICKH00").trimmed().mid(4, 18).trimmed();
    gCardNoCopy = gCardNo;
    return true;
}

void clearCard(QString& cardKind)
{
    cardKind.clear();
    gCardNo.clear();
    gCardNoCopy.clear();
}

// Replaces the file with this one line. When it cannot be opened nothing is written and nobody is
// told, so the card read still succeeds.
void saveTextToFile(const QString& text, const QString& path)
{
    QFile::remove(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(his::text::toGbk(text + QStringLiteral("\r\n")));
}

} // namespace

void ParseComPortList(const QString& text, std::array<int, MaxCardReaders>& ports)
{
    ports.fill(0);
    const QStringList pieces = semicolonPieces(text);
    // A piece that is not a number counts as port 1.
    for (int i = 0; i < pieces.size(); ++i)
        ports[size_t(i)] = ini::parseInteger(pieces[i]).value_or(1);
    // A side effect callers rely on: the number of readers is the number of ports in the text. An
    // empty text gives 0, which ReadIcCard refuses.
    gCardReaderCount = int(pieces.size());
}

void ParseCardReaderList(const QString& text, taICKJ& readers)
{
    readers = {};
    const QStringList pieces = semicolonPieces(text);
    for (int i = 0; i < pieces.size(); ++i)
        readers[size_t(i)] = pieces[i];
}

void SplitCardTypeList(const QString& text, taICKL& lists)
{
    lists = {};
    const QStringList pieces = semicolonPieces(text);
    for (int i = 0; i < pieces.size(); ++i)
        lists[size_t(i)] = pieces[i];
}

// A "," closes a kind and a ";" closes a reader: "A,B;C;" gives the first reader A, B and the end
// mark, the second C and the end mark, provided the table knows the three. Text after the last
// separator is not expanded.
void ExpandCardTypeLists(const QString& text, taaICKL& lists)
{
    lists = {};
    int reader = 0;
    QString entry;
    for (const QChar c : text) {
        if (reader >= MaxCardReaders)
            break;
        if (c != u',' && c != u';') {
            entry += c;
            continue;
        }
        appendExpanded(entry, lists[size_t(reader)]);
        entry.clear();
        if (c == u';')
            lists[size_t(reader++)] << End;
    }
    // Only the first two readers are looked at, and a reader that is not configured counts as
    // having no kinds. The warning therefore comes only when neither of the two has one.
    const auto noKinds = [](const QStringList& l) { return l.isEmpty() || l.first() == End; };
    if (noKinds(lists[0]) && noKinds(lists[1]))
        session::ShowWarningBox(QStringLiteral("该ICKL卡类型在数据库中不存在"));
}

// Has to run before the first read, with the settings texts loaded and the database connected,
// since the kinds are looked up there. The port list is parsed first because it sets the reader
// count tested below.
void SetUpCardReaders()
{
    ParseComPortList(session::gCardReaderPortsText, gCardReaderPorts);
    ParseCardReaderList(session::gCardReaderTypesText, gCardReaders);
    ExpandCardTypeLists(session::gPatientCardTypesText, gCardTypeLists);
    SplitCardTypeList(session::gPatientCardTypesText, gPatientCardTypeList);
    gCardReaderPort = gCardReaderPorts[0];
    gCardReaderType = gCardReaders[0];

    const QString koru = QStringLiteral("KORU-318");
    // With several readers, a first reader KORU-318 is run as MW-CPU. The settings text is changed
    // along with the array, so both name the same model.
    if (gCardReaderCount > 1 && gCardReaders[0].trimmed() == koru) {
        gCardReaders[0] = QStringLiteral("MW-CPU");
        gCardReaderType = gCardReaders[0];
        session::gCardReaderTypesText = QStringLiteral("MW-CPU;") + gCardReaders[1].trimmed() + QStringLiteral(";");
    }
    // A KORU-318 still among the first two readers gets exactly one kind: its first one if that is
    // YB-FZYB or YB-CPUK, otherwise YB-CPUK. A list starting with SLE4442 thus shrinks to YB-CPUK.
    for (size_t i = 0; i < 2; ++i) {
        if (gCardReaders[i].trimmed() != koru)
            continue;
        QString first = gCardTypeLists[i].value(0);
        if (first != u"YB-FZYB" && first != u"YB-CPUK")
            first = QStringLiteral("YB-CPUK");
        gCardTypeLists[i] = QStringList{first, End};
    }
    gCardTypeNames = kindsToTry(QStringLiteral("1"), 0);
}

// Filter "0" tries the staff kinds, "2" lets only kinds of class "1" pass and "3" only those of
// class "0"; other values take the reader's whole list. On success cardKind and the two number
// globals describe the card, and the reader globals name the reader that read it. After false the
// globals may hold parts of a failed try and must not be used.
bool ReadIcCard(const QString& kindFilter, QString& cardKind)
{
    session::loginIni.insuranceClient.card96Mode = 1;
    // Starts as a failure, so a run in which no kind could be tried does not end as a successful
    // read.
    int code = NoCardCode;
    gCardMode = QStringLiteral("ICK");
    QString clientFlag = QStringLiteral("0");
    bool viaLibrary = false;
    QString kindClass;
    QString prefix;
    // What the library or the client returned for the kind being tried: card and inner number.
    QString cardNoBuffer, innerNoBuffer;

    if (gCardReaderCount < 1) {
        ReportError(QStringLiteral("login.ini中卡参数设置错误！"), session::gErrorDisplayMode);
        return false;
    }
    // Either automatic setting overrides a held port for this read and the ones after it, as the
    // flag is a global.
    if (session::gCardReaderAutoC == u"1")
        session::gCardPortInUse = QStringLiteral("0");
    if (session::gCardReaderAutoO == u"1") {
        session::gCardPortInUse = QStringLiteral("0");
        session::loginIni.insuranceClient.cardPortInUse = QStringLiteral("1");
    }
    QString clientWindowClass;
    if (session::gCardPortInUse == u"1")
        clientWindowClass = hisDb()
                                .queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'IC_YBYYJKLM'"))
                                .toString()
                                .trimmed();
    // Without a running client nobody holds the port, so the flag is dropped. The window class is
    // fetched from the database only when the port is marked as held.
    if (!InsuranceClientRunning(clientWindowClass))
        session::gCardPortInUse = QStringLiteral("0");

    const int readers = std::min(gCardReaderCount, MaxCardReaders);
    for (int r = 0; r < readers; ++r) {
        const bool lastReader = r == readers - 1;
        gCurrentReaderIndex = r;
        gCardReaderPort = gCardReaderPorts[size_t(r)];
        gCardReaderType = gCardReaders[size_t(r)].trimmed();
        if (gCardReaderType == u"UZ-NH-YKT")
            session::gCardPortInUse = QStringLiteral("1");

        // This reader is read by the client alone, unless its kind text is SLE4442. The result
        // returns at once, past the kind table and the checks below, and a failure ends the read
        // without trying further readers. The number "123" becomes "CPUK123" in both globals.
        if (session::gCardPortInUse == u"1" && gPatientCardTypeList[size_t(r)] != u"SLE4442" &&
            gCardReaderType == u"UZ-NH-YKT") {
            QString number, id;
            if (!ReadCardThroughInsuranceClient(QStringLiteral("1"), number, id))
                return false;
            gCardNo = QStringLiteral("CPUK") + number.trimmed();
            gCardNoCopy = gCardNo;
            cardKind = QStringLiteral("YB-CPUK");
            return true;
        }

        gCardTypeNames = kindsToTry(kindFilter, r);
        int k = 0;
        while (gCardTypeNames.value(k, End) != End) {
            const QString kind = gCardTypeNames[k];
            // Everything a try leaves behind is reset here, so a failed kind cannot pass its
            // numbers or its way of reading on to the next.
            clientFlag = QStringLiteral("0");
            viaLibrary = false;
            cardKind = kind;
            gCardNo.clear();
            gCardNoCopy.clear();
            cardNoBuffer = QString(ReaderBufferLength, u'0');
            innerNoBuffer = cardNoBuffer;

            // Checks the kind again because staff kinds come straight from the settings, and
            // because the class filter has not been applied to the list.
            QString sql = QStringLiteral("SELECT KLDH00, KLLB00, KHQZBH FROM IC_KLDM00 WHERE SYBZ00 <> '0' "
                                         "AND KLDH00 NOT IN ('ALL','YY-ALL','YB-ALL','CK','JMCK') AND KLDH00 = :kind");
            if (kindFilter == u"2")
                sql += QStringLiteral(" AND KLLB00 = '1'");
            else if (kindFilter == u"3")
                sql += QStringLiteral(" AND KLLB00 = '0'");
            const db::ResultSet found = hisDb().query(sql, {{QStringLiteral("kind"), kind}});
            if (found.empty()) {
                const QString next = gCardTypeNames.value(k + 1, End);
                // A refused kind is an error only as the last kind of the last reader; before that
                // the next kind or reader gets its turn.
                if (lastReader && next == End) {
                    ReportError(QStringLiteral("卡类型不正确,不是此类病人的卡类型!"), session::gErrorDisplayMode);
                    return false;
                }
                ++k;
                if (next == End)
                    code = NoCardCode;
                continue;
            }
            kindClass = found.first().str(u"KLLB00").trimmed();
            prefix = found.first().str(u"KHQZBH").trimmed();

            // The kinds read by the client instead of the library. Mode "2" gives a number that is
            // used as it is; mode "3", tried on the last reader only, gives a person's id that
            // must first be matched to a registered card.
            const bool clientSwipe2 =
                ((gCardReaderType == u"YKT-1B1" || gCardReaderType == u"YKT-1") &&
                 (kind == u"YB-FZYB" || kind == u"YB-FJYB" || kind == u"YB-MTYB")) ||
                (kind == u"YB-LYYB" && InsuranceClientFoundRunning() && session::gCardReaderAutoO == u"0");
            const bool clientSwipe3 = (kind == u"YB-SFZH" || kind == u"YB-NPYB") && InsuranceClientFoundRunning() &&
                                      session::gCardReaderAutoO == u"1" && lastReader;
            try {
                if (clientSwipe2 || clientSwipe3) {
                    clientFlag = QStringLiteral("1");
                    const bool ok = ReadCardThroughInsuranceClient(clientSwipe2 ? QStringLiteral("2") : QStringLiteral("3"),
                                                                   gCardNo, gCardNoCopy);
                    // Taken before the lookup, which may widen the id in gCardNo to 18 characters.
                    const bool idOf15 = gCardNo.trimmed().size() == 15;
                    if (!ok) {
                        // The client reports a refusal as the text "valid0=FALSE" in place of a
                        // number. Its code ends the tries on this reader, while the no-card code
                        // can still lead to the next kind.
                        code = gCardNo == u"valid0=FALSE" ? ClientRefusedCode : NoCardCode;
                    } else if (clientSwipe2 || findRegisteredInsuranceCard(prefix)) {
                        if (clientSwipe2)
                            gCardNoCopy = gCardNo;
                        code = 0;
                        cardNoBuffer = gCardNo;
                        innerNoBuffer = gCardNoCopy;
                        cardKind = kind;
                    } else {
                        code = NotRegisteredCode;
                        ReportError(idOf15 ? QStringLiteral("请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！")
                                           : QStringLiteral("请先在院内卡具上将该医保卡入库！"),
                                    session::gErrorDisplayMode);
                    }
                } else {
                    // When the client holds the port it gets a mode "0" call before the library
                    // touches the reader. Its result and both texts are ignored.
                    if (session::gCardPortInUse == u"1") {
                        QString unused1, unused2;
                        ReadCardThroughInsuranceClient(QStringLiteral("0"), unused1, unused2);
                    }
                    code = cardLibrary().readCard(QStringLiteral("1"), gCardReaderPort, gCardReaderType, kind,
                                                  cardNoBuffer, innerNoBuffer);
                    viaLibrary = true;
                }
            } catch (const std::exception& e) {
                // Unlike a result code, an exception ends the whole read: no other kind or reader
                // is tried.
                qCWarning(lcCards) << "card read failed on reader" << r + 1 << ":" << e.what();
                if (lastReader)
                    ReportError(QStringLiteral("读卡号失败"), session::gErrorDisplayMode);
                return false;
            }

            if (code == 0) {
                // A blank card was read successfully but carries no number, so it becomes a
                // failure. The break still leaves the kind loop, and the next reader follows.
                // Numbers from the client are not tested here.
                if (viaLibrary && isBlankCard(cardNoBuffer))
                    code = NoCardCode;
                break;
            }
            // Codes from 23 up move on to the next kind, lower ones give up on this reader: 24
            // tries the next kind, 5 goes to the next reader. A staff read moves on only when a
            // second staff kind is set.
            if ((kindFilter != u"0" || !session::gStaffCardType2.isEmpty()) && code >= 23) {
                ++k;
                continue;
            }
            break;
        }
        if (code == 0)
            break;
    }

    // The code, model and kind are those of the last try. If the library cannot give a text, that
    // is only logged and the message still shows the rest, for example ":MW-CPU:SLE4442:24".
    if (code != 0) {
        QString libraryText;
        try {
            libraryText = cardLibrary().errorString(code, gCardReaderType, cardKind);
        } catch (const std::exception& e) {
            qCWarning(lcCards) << "no text for card reader code" << code << ":" << e.what();
        }
        ReportError(libraryText + u':' + gCardReaderType + u':' + cardKind + u':' + QString::number(code),
                    session::gErrorDisplayMode);
        return false;
    }

    // Only now do the library's buffers reach the globals, each after its own character check.
    // Client numbers are in the globals already and skip this.
    if (clientFlag == u"0") {
        for (const auto& [buffer, target] : {std::pair{&cardNoBuffer, &gCardNo},
                                            std::pair{&innerNoBuffer, &gCardNoCopy}}) {
            const int bad = firstInvalidCharacter(*buffer);
            if (bad >= 0) {
                ReportError(QStringLiteral("读卡号失败，该卡不是合法卡片！:") + QString::number(bad), session::gErrorDisplayMode);
                return false;
            }
            *target = *buffer;
        }
    }

    // Characters 1 to 6 of both numbers hold the hospital: "1123456789" belongs to "123456".
    // Numbers that start with a letter, such as those with "OLD", carry none and are passed over.
    if (cardKind == u"SLE4442" && !gCardNo.isEmpty() && gCardNo[0].isDigit()) {
        const QString hospital = gCardNo.mid(1, 6).trimmed();
        if (hospital != gCardNoCopy.mid(1, 6).trimmed()) {
            // Built before clearCard empties the two numbers it shows.
            const QString text = QStringLiteral("该卡不是合法卡片！:") + gCardNo + u':' + gCardNoCopy;
            clearCard(cardKind);
            ReportError(text, session::gErrorDisplayMode);
            return false;
        }
        // A card of another hospital is accepted when that hospital is listed in IC_YYID00.
        if (hospital != session::gHospitalId.trimmed() &&
            hisDb().query(QStringLiteral("SELECT YYID00 FROM IC_YYID00 WHERE YYID00 = :id"), {{QStringLiteral("id"), hospital}})
                .empty()) {
            clearCard(cardKind);
            // The parameter only chooses how the refusal is shown: an error for "N", a warning box
            // for another value. The card is refused either way.
            const QString warnOnly = session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_BRWJKSFQYXTS"), QStringLiteral("N"))
                                                       : QStringLiteral("N");
            if (warnOnly == u"N")
                ReportError(QStringLiteral("该卡不是本院合法使用卡片！"), session::gErrorDisplayMode);
            else
                session::ShowWarningBox(QStringLiteral("此卡为外院卡或在本院未登记,请到收费处建卡登记！"));
            return false;
        }
    }

    // Done after the hospital check, which counts positions in the bare number, and before the
    // register lookup, which compares the prefixed one.
    if (kindClass == u"1") {
        gCardNo = withKindPrefix(gCardNo, prefix);
        gCardNoCopy = withKindPrefix(gCardNoCopy, prefix);
    }

    // Comes last, so the file receives only a number that has passed the checks above, in its
    // final form.
    if (CardNoFileSites.contains(session::gHospitalId.trimmed()) && cardKind == u"SLE4442" &&
        !session::gCardNoFileDir.isEmpty())
        saveTextToFile(gCardNo, QDir(session::gCardNoFileDir).filePath(QStringLiteral("dk.txt")));
    return true;
}

} // namespace his::interfaces

namespace his::interfaces {

// True only when the register has a row for the card; the outputs then come from that row,
// whatever its state. Judging the state is left to the caller.
bool ReadIcCardRecord(const QString& kindFilter, QString& cardNo, int& employeeNo, QString& patientId,
                      QString& faceNo, int& state)
{
    QString cardKind;
    if (!ReadIcCard(kindFilter, cardKind))
        return false;
    const QString notRegistered = QStringLiteral("在数据库中不存在此IC卡,请入库登记！");
    db::Connection& db = hisDb();
    db::ResultSet rows;
    const bool read = db.attempt([&] {
        // Card number and inner number must both match one row; a known card number with another
        // inner number counts as not registered.
        rows = db.query(QStringLiteral("SELECT ICKH00, YGBH00, BRID00, KMH000, ZT0000 FROM IC_YHXX00 "
                                       "WHERE ICKH00 = :ickh AND ICKNBH = :icknbh"),
                        {{QStringLiteral("ickh"), gCardNo}, {QStringLiteral("icknbh"), gCardNoCopy}});
    });
    if (!read) {
        // The user sees the same message as for an unknown card; only the log tells that the query
        // failed.
        qCWarning(lcCards) << "card register read failed:" << db.lastError();
        ReportError(notRegistered, session::gErrorDisplayMode);
        return false;
    }
    if (!rows.empty()) {
        const db::Row& row = rows.first();
        cardNo = row.str(u"ICKH00").trimmed();
        employeeNo = int(row.integer(u"YGBH00"));
        patientId = row.str(u"BRID00").trimmed();
        faceNo = row.str(u"KMH000").trimmed();
        state = int(row.integer(u"ZT0000"));
        return true;
    }
    if (!gCardNo.startsWith(u"OLD")) {
        ReportError(notRegistered, session::gErrorDisplayMode);
        return false;
    }

    // An old card is entered into the register on the spot and must then be read again.
    QString feeItem;
    // A failed query leaves the item empty, just like a missing setting, and the fixed item below
    // takes over.
    db.attempt([&] {
        feeItem = db.queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'IC_SFDM'")).toString().trimmed();
    });
    if (feeItem.isEmpty())
        feeItem = QStringLiteral("8000000001");
    const QString number = gCardNo.trimmed();
    try {
        // Leaving the scope unfinished rolls the save back before the message shows.
        db::SaveScope save(db);
        db::StoredProc proc(db, QStringLiteral("SP_IC_ICKRK0"));
        // An old card has a single number, so it serves as inner number, card number and face
        // number alike.
        proc.set(QStringLiteral("P_ICKNBH"), number);
        proc.set(QStringLiteral("P_ICKH00"), number);
        proc.set(QStringLiteral("P_YWCZ00"), QStringLiteral("0"));
        proc.set(QStringLiteral("P_ICKMM0"), db::Value());
        proc.set(QStringLiteral("P_KLDH00"), QStringLiteral("SLE4442"));
        proc.set(QStringLiteral("P_KMH000"), number);
        proc.set(QStringLiteral("P_SFDM00"), feeItem);
        proc.set(QStringLiteral("P_YGBH00"), session::gOperatorId);
        proc.execProc();
        save.commit();
    } catch (const std::exception& e) {
        qCWarning(lcCards) << "old card registration failed:" << e.what();
        ReportError(QStringLiteral("旧卡入库失败！"), session::gErrorDisplayMode);
        return false;
    }
    // The outputs are filled although the result is false, so they do not tell a caller that the
    // card may be used.
    cardNo = gCardNo;
    faceNo = gCardNo;
    state = 0;
    ReportError(QStringLiteral("旧卡入库成功！"), session::gErrorDisplayMode);
    return false;
}

bool ReadValidIcCard(const QString& kindFilter, QString& cardNo, int& employeeNo, QString& faceNo, QString& patientId)
{
    int state = 0;
    // The patient id and the face number stand in a different order here than in this method's own
    // parameters. Both are QString, so the compiler would not notice a swap.
    if (!ReadIcCardRecord(kindFilter, cardNo, employeeNo, patientId, faceNo, state))
        return false;
    if (state == 1) {
        gCardMode = QStringLiteral("ICK");
        return true;
    }
    // The outputs already hold the refused card's data at this point; callers must go by the
    // result.
    ShowCardStateMessage(state);
    return false;
}

QString CardStateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("此卡为空白卡");
    case 1: return QStringLiteral("此卡为有效卡");
    case 2: return QStringLiteral("此卡为暂停使用卡");
    case 3: return QStringLiteral("此卡为作废卡");
    case 4: return QStringLiteral("此卡为无效卡");
    default: return QStringLiteral("请找管理员求助");
    }
}

void ShowCardStateMessage(int state)
{
    session::ShowWarningBox(CardStateText(state));
}

namespace {

// The columns go into the SQL as plain text, so pass only fixed names, as the callers below do.
// The patient id is bound as a number, and a text that is not a number becomes 0.
db::ResultSet validCardsOf(const QString& patientId, const QString& columns)
{
    return hisDb().query(QStringLiteral("SELECT %1 FROM IC_YHXX00 WHERE BRID00 = :brid AND ZT0000 = '1'").arg(columns),
                         {{QStringLiteral("brid"), patientId.trimmed().toLongLong()}});
}

} // namespace

bool PatientHasValidCard(const QString& patientId)
{
    return !validCardsOf(patientId, QStringLiteral("1")).empty();
}

// 0 means no valid card, 2 a card of kind CK or JMCK, 1 a card of another kind. With several valid
// cards the first row returned decides.
int GetPatientCardKind(const QString& patientId)
{
    const db::ResultSet rows = validCardsOf(patientId, QStringLiteral("KLDH00"));
    if (rows.empty())
        return 0;
    const QString kind = rows.first().str(u"KLDH00").trimmed();
    return kind == u"CK" || kind == u"JMCK" ? 2 : 1;
}

// A patient without a valid card passes at once and no card is read. Otherwise the card in the
// reader must be valid itself and carry the number of the first row found.
bool CheckPatientCard(const QString& kindFilter, const QString& patientId)
{
    const db::ResultSet rows = validCardsOf(patientId, QStringLiteral("ICKH00"));
    if (rows.empty())
        return true;
    QString cardNo, faceNo, ownerId;
    int employeeNo = 0;
    if (!ReadValidIcCard(kindFilter, cardNo, employeeNo, faceNo, ownerId))
        return false;
    // The number read was trimmed by ReadIcCardRecord, so the stored one is trimmed too before
    // they are compared.
    if (cardNo == rows.first().str(u"ICKH00").trimmed())
        return true;
    session::ShowWarningBox(QStringLiteral("此卡不是该病人的卡"));
    return false;
}

} // namespace his::interfaces
