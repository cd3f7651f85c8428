/*
 * Turns what arrives in a card number field, from a stripe reader or by hand, into an identified
 * card. MagneticCardKeyTyped records when input began; MagneticCardEntered uses that time to tell
 * a swipe from typing, decodes the text through the CK_DKH library function, looks the card up and
 * publishes it in gCardNo and gCardNoCopy. Those globals and gCardSwipeStartTime are the state the
 * two share, so key events must be reported before the entry is judged. GetCardEntryMode tells a
 * form how to set up the field.
 */
#include "MagneticCardEntry.h"

#include "CardLibrary.h"
#include "CardReading.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "session/LoginValues.h"

#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcMagnetic, "his.interfaces.magnetic")

namespace his::interfaces {

QDateTime gCardSwipeStartTime;

void resetMagneticCardValues()
{
    gCardSwipeStartTime = {};
}

namespace {

// CK_DKH: texts as length-prefixed strings (one length byte, up to 255 bytes of GBK).
using CkDkhFn = int (*)(const unsigned char* mode, const unsigned char* kind, const unsigned char* stripe,
                        unsigned char* number, int maxLength);
constexpr int MaxStripeLength = 255;

// Builds the library's string form: "123" becomes the bytes 03 31 32 33. The cut to 255 is made on
// the GBK bytes, not on characters, because the length has to fit into one byte.
QByteArray cardShortString(const QString& text)
{
    QByteArray bytes = his::text::toGbk(text).left(MaxStripeLength);
    bytes.prepend(char(bytes.size()));
    return bytes;
}

MagneticCardLibrary* g_magneticCardLibrary = nullptr;


} // namespace

void ClearMagneticCardResults()
{
    gCardNo.clear();
    gCardNoCopy.clear();
}

namespace {

// Hand entry is governed by the value of the moment, not the one loaded at login.
bool manualEntryForbidden()
{
    const db::ResultSet rows =
        hisDb().query(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'XT_SGLRKH' LIMIT 1"));
    // A missing parameter row forbids hand entry just as N does; any other value permits it.
    return rows.empty() || rows.first().str(u"VALUE0").trimmed() == u"N";
}

} // namespace

struct CkDkhLibrary::Impl {
    std::unique_ptr<libs::Library> lib;
};

CkDkhLibrary::CkDkhLibrary() : d(std::make_unique<Impl>()) {}
CkDkhLibrary::~CkDkhLibrary() = default;

// Returns the code of CK_DKH, which MagneticCardEntered takes as success only when it is 0. Throws
// CardLibraryError when the library does not load or lacks the function.
int CkDkhLibrary::decodeStripe(const QString& kind, const QString& stripe, QString& number)
{
    // The workstation folder may change between tests: look again until loaded.
    if (!d->lib || !d->lib->isLoaded()) {
        d->lib = std::make_unique<libs::Library>(QString::fromLatin1(CardLibraryName));
        if (!d->lib->load())
            throw CardLibraryError(CardLibraryLoadFailedText);
    }
    const auto fn = d->lib->entry<CkDkhFn>("CK_DKH");
    if (!fn)
        throw CardLibraryError("ICK_DLL.dll: CK_DKH");
    const QByteArray mode = cardShortString(QStringLiteral("1")), k = cardShortString(kind), s = cardShortString(stripe);
    // One length byte plus up to 255 bytes of text. The buffer starts zeroed, so if the library
    // writes nothing, the length is 0 and number comes out empty.
    unsigned char out[MaxStripeLength + 1] = {};
    const int code = fn(reinterpret_cast<const unsigned char*>(mode.constData()),
                        reinterpret_cast<const unsigned char*>(k.constData()),
                        reinterpret_cast<const unsigned char*>(s.constData()), out, MaxStripeLength);
    number = his::text::fromGbk(QByteArray(reinterpret_cast<const char*>(out + 1), out[0]));
    return code;
}

// Unloads the library; the next decodeStripe finds no loaded one and loads it again.
void CkDkhLibrary::release()
{
    d->lib.reset();
}

namespace {

CkDkhLibrary& realMagneticCardLibrary()
{
    static CkDkhLibrary real;
    return real;
}

} // namespace

MagneticCardLibrary& magneticCardLibrary()
{
    return g_magneticCardLibrary ? *g_magneticCardLibrary : realMagneticCardLibrary();
}

// Acts on the built-in library even while a substitute is set.
void releaseMagneticCardLibrary()
{
    realMagneticCardLibrary().release();
}

// The pointer is not owned: the caller keeps the object alive until another is set. nullptr brings
// back the built-in library.
void setMagneticCardLibrary(MagneticCardLibrary* library)
{
    g_magneticCardLibrary = library;
}

bool HasIcCardKinds()
{
    return !hisDb()
                .query(QStringLiteral("SELECT 1 FROM IC_KLDM00 WHERE KLDH00 NOT IN ('CK','JMCK','ALL','YY-ALL','YB-ALL') LIMIT 1"))
                .empty();
}

QString MagneticCardKind()
{
    const db::ResultSet rows =
        hisDb().query(QStringLiteral("SELECT KLDH00 FROM IC_KLDM00 WHERE KLDH00 IN ('CK','JMCK') LIMIT 1"));
    return rows.empty() ? QString() : rows.first().str(u"KLDH00").trimmed();
}

// 0: no magnetic kind exists; 1: JMCK; 2: CK with hand entry allowed; 3: CK from the reader only.
int GetMagneticCardMode()
{
    const QString kind = MagneticCardKind();
    if (kind.isEmpty())
        return 0;
    if (kind == u"JMCK")
        return 1;
    return manualEntryForbidden() ? 3 : 2;
}

void MagneticCardKeyTyped(const QString& text)
{
    gCardMode = QStringLiteral("CK");
    // At most one character means that input has just begun, so the clock starts here; later
    // characters leave it running. Emptying the field restarts it too.
    if (text.trimmed().size() <= 1)
        gCardSwipeStartTime = clock().now();
    // Any keystroke drops the previous card, so it cannot be used together with a text that is
    // still being changed.
    ClearMagneticCardResults();
}

// The checks run from cheap to costly: card kind, length, swipe or typing, decoding, database
// lookup. Every refusal goes through the lambda, which also clears the global card numbers.
MagneticCardOutcome MagneticCardEntered(const QString& state, const QString& displayMode, const QString& typed)
{
    gCardMode = QStringLiteral("CK");
    MagneticCardOutcome out;
    const auto refused = [&](const QString& message = {}, const QString& caption = {}) {
        ClearMagneticCardResults();
        out.cardNo.clear();
        out.ownerId.clear();
        out.faceNo.clear();
        out.ownerRecordNo.clear();
        out.refusal = message;
        out.refusalCaption = caption;
        return out;
    };
    QString text = typed.trimmed();
    const QDateTime now = clock().now();
    // A swipe is recognised by speed alone: less than SwipeWindowMs between the first character
    // and now. Without a recorded start the entry counts as typed.
    const bool swiped = gCardSwipeStartTime.isValid() && gCardSwipeStartTime.msecsTo(now) < SwipeWindowMs;
    const QString kind = MagneticCardKind();
    if (kind.isEmpty())
        return refused(state == u"2" ? QString() : QStringLiteral("在数据库中不存在磁卡类型，请联系管理员！"));
    // Refused without a message and before clearEdit is set, so the caller is not told to empty
    // the field and a number still being typed can go on.
    if (state == u"2" && text.size() < 8)
        return refused();
    // State 2 differs from 1 only in these quiet refusals; cards are looked up with ZT0000 = 1 for
    // both.
    const QString wanted = state == u"2" ? QStringLiteral("1") : state.trimmed();

    out.clearEdit = true;
    // JMCK cards may never be typed. For them the && stops early and the parameter is not queried.
    const bool manualAllowed = kind != u"JMCK" && !manualEntryForbidden();
    // A typed number where only the reader may enter one: the cashier is told why it vanished.
    if (!swiped && !manualAllowed)
        return refused(ManualCardNoRefusedText, ManualCardNoRefusedCaption);

    QString number;
    if (magneticCardLibrary().decodeStripe(kind, text, number) != 0)
        return refused(QStringLiteral("该卡为非法卡！"));
    text = number.trimmed();

    // State 9 skips the card table and checks just the number: the six characters after the first
    // must equal the hospital id, so X123456789 fits the id 123456. No owner is known in that
    // case.
    if (wanted != u"9") {
        const db::ResultSet rows = hisDb().query(
            QStringLiteral("SELECT ICKH00, YGBH00, BRID00, KMH000, ZT0000 FROM IC_YHXX00 "
                           "WHERE ICKH00 = :ickh AND ICKNBH = :icknbh AND ZT0000 = :zt"),
            {{QStringLiteral("ickh"), text}, {QStringLiteral("icknbh"), text}, {QStringLiteral("zt"), wanted}});
        if (rows.empty())
            return refused(wanted == u"0" ? QStringLiteral("该卡为非法卡或不是空白卡！")
                                          : QStringLiteral("该卡为非法卡或不是有效卡！"));
        const db::Row& row = rows.first();
        out.cardNo = row.str(u"ICKH00").trimmed();
        out.ownerId = row.str(u"BRID00").trimmed();
        out.faceNo = row.str(u"KMH000").trimmed();
    } else {
        out.cardNo = text;
        if (text.mid(1, 6) != session::gHospitalId.trimmed())
            return refused(QStringLiteral("该卡为非法卡或者不是本院卡！"));
    }

    // Set before the display text is found; if the patient lookup below fails, refused clears both
    // again.
    gCardNo = out.cardNo;
    gCardNoCopy = out.cardNo;
    if (displayMode == u"0") {
        out.shown = out.faceNo;
    } else if (displayMode == u"1") {
        out.shown = out.cardNo;
    } else {
        // An owner id that is not a number, such as the empty one of state 9, skips the query and
        // ends in the same refusal as an unknown patient.
        bool numeric = false;
        const qint64 owner = out.ownerId.toLongLong(&numeric);
        const db::ResultSet rows =
            numeric ? hisDb().query(QStringLiteral("SELECT BRBLH0 FROM BM_BRXXB0 WHERE BRID00 = :brid"),
                                    {{QStringLiteral("brid"), owner}})
                    : db::ResultSet();
        if (rows.empty())
            return refused(QStringLiteral("该病人不存在！"));
        out.ownerRecordNo = rows.first().str(u"BRBLH0").trimmed();
        out.shown = out.ownerRecordNo;
    }
    out.accepted = true;
    out.swiped = swiped;
    qCDebug(lcMagnetic) << "magnetic card accepted, swiped:" << swiped;
    return out;
}

CardEntryMode GetCardEntryMode()
{
    CardEntryMode m;
    m.readButton = HasIcCardKinds();
    const int mode = GetMagneticCardMode();
    // Without a magnetic kind the field is masked only if other card kinds exist; otherwise it is
    // masked except in mode 2, where the cashier types and has to see the number.
    m.masked = mode == 0 ? m.readButton : mode != 2;
    m.readOnly = mode == 0;
    return m;
}

} // namespace his::interfaces
