/*
 * Prepares and checks card-number entry in a window and finds the card fee to show for a patient.
 * The entry routines fit the button and edit to the card kinds in use, prompt for a card and
 * compare the card in the reader with the expected one. The two fee getters share
 * unsettledCardFees as their test for whether a fee is open, but take the amount shown from the
 * fee item's price, not from that sum. Their SQL runs inside db.attempt on the shared connection,
 * so a failed statement is handled here.
 */
#include "CardNoEntry.h"

#include "cards/engine/CardFeeItem.h"
#include "cards/engine/HospitalCardChecks.h"
#include "session/ChargeParameters.h"
#include "common/ui/DbErrorDisplay.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "session/Parameter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPalette>
#include <optional>

Q_LOGGING_CATEGORY(lcCardEntry, "his.common.cardentry")

namespace his::cards {

namespace {

// The read button's width, which the edit takes over when the button is hidden.
constexpr int ReadButtonWidth = 52;


// The patient's card fees on bills not settled yet.
Money unsettledCardFees(db::Connection& db, qint64 patientId)
{
    // JZDH00 = 0 is what marks a bill as unsettled. The COALESCE over an aggregate gives one row
    // holding 0 even when nothing matches, which is why first() can be used without an empty
    // check.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT COALESCE(SUM(a.HJJE00), 0) AS ICKJE0 FROM SF_FYMX00 a JOIN SF_BRFY00 b ON a.DJH000 = b.DJH000 "
                       "WHERE a.XMBH00 = :item AND b.JZDH00 = 0 AND b.BRID00 = :brid"),
        {{QStringLiteral("item"), qint64(session::chargeParameters.patients.cardFeeItemId)}, {QStringLiteral("brid"), patientId}});
    return rows.first().money(u"ICKJE0");
}

// The fee classes of SF_BXSICKYJFB ("1,2" or "'1','2'"); a piece that is no number is left out.
db::Params feeClassParams(const QString& list, QString& placeholders)
{
    // Turns the list into bound values: "1,'2',x" gives fb0 = 1 and fb1 = 2 with placeholders
    // ":fb0,:fb1", and x is dropped. An empty list gives no parameters and empty placeholders.
    db::Params params;
    QStringList names;
    for (QString piece : list.split(u',')) {
        piece = piece.trimmed();
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (piece.size() >= 2 && piece.startsWith(u'\'') && piece.endsWith(u'\''))
            piece = piece.mid(1, piece.size() - 2).trimmed();
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        if (!ok)
            continue;
        // Numbered by the parameters accepted so far, so a skipped piece leaves no gap between the
        // names.
        const QString name = QStringLiteral("fb%1").arg(params.size());
        params.emplace_back(name, n);
        names << u':' + name;
    }
    placeholders = names.join(u',');
    return params;
}

// True when the patient's fee class is listed in SF_BXSICKYJFB or the card was returned.
bool depositLineSuppressed(db::Connection& db, qint64 patientId)
{
    const QString list =
        (session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_BXSICKYJFB"), QStringLiteral("N"))
                           : QStringLiteral("N"))
            .trimmed();
    // "N", also the default when no parameter object exists, switches off the whole check,
    // including the card state test below.
    if (list == u"N")
        return false;
    QString placeholders;
    db::Params params = feeClassParams(list, placeholders);
    QString sql = QStringLiteral("SELECT COUNT(1) FROM BM_BRXXB0 a JOIN IC_YHXX00 b ON a.BRID00 = b.BRID00 "
                                 "WHERE a.BRID00 = :brid AND (");
    // Without a usable number the IN part is left out, since an empty IN () is not valid SQL, and
    // the card state alone decides. The brackets keep the patient condition in force for both
    // sides of the OR.
    if (!placeholders.isEmpty())
        sql += QStringLiteral("a.FBBH00 IN (%1) OR ").arg(placeholders);
    sql += QStringLiteral("b.ZT0000 = '4')");
    params.emplace_back(QStringLiteral("brid"), patientId);
    qint64 count = 0;
    // A failure here leaves the line as it is.
    db.attempt([&] { count = db.queryValue(sql, params).toInt(); });
    return count > 0;
}

} // namespace

void SetupCardNoEdit(QAbstractButton* button, QLineEdit* edit)
{
    // Must run before the hidden test below, which reads the button state it leaves behind.
    // isHidden, unlike isVisible, also gives the right answer while the window itself has not been
    // shown yet.
    interfaces::ApplyCardEntryMode(button, edit, QApplication::palette().color(QPalette::Window));
    if (!button || !edit || !button->isHidden())
        return;
    // Equal minimum and maximum widths mean a fixed size, which resize could not exceed, so the
    // limits themselves are moved: an edit fixed at 120 becomes 172. The width is added to the
    // current one, so call this once per edit.
    const int width = edit->width() + ReadButtonWidth;
    if (edit->minimumWidth() == edit->maximumWidth())
        edit->setFixedWidth(width);
    else
        edit->resize(width, edit->height());
}

void PromptInsertCard(int kind)
{
    // Both settings must agree before the operator is asked: sfsyybykt off and paramSfsyygkj on.
    // Kinds other than 1 and 2 are ignored silently.
    if (session::chargeParameters.cards.sfsyybykt || !session::chargeParameters.insurance.paramSfsyygkj)
        return;
    QString text;
    if (kind == 1)
        text = QStringLiteral("请往读卡器中插入院内卡!");
    else if (kind == 2)
        text = QStringLiteral("请往读卡器中插入医保卡!");
    else
        return;
    ui::message(nullptr, QStringLiteral("确认"), text, ui::Icon::None, ui::Buttons::Ok);
}

void FocusCardNoEdit(QWidget* edit)
{
    if (edit && !interfaces::MagneticCardKind().isEmpty())
        edit->setFocus();
}

bool CheckCardMatchesPatient(const QString& cardNo)
{
    const QString expected = cardNo.trimmed();
    // Passes without touching the reader when the re-read is off, no card number is expected or
    // the card mode is not ICK. True therefore means that nothing contradicted the number, not
    // that a card was read.
    if (session::chargeParameters.cards.commitReadick.trimmed() != u"Y" || expected.isEmpty() || interfaces::gCardMode != u"ICK")
        return true;
    const QString read = ReadAndCheckIcCard(QStringLiteral("1")).cardNo.trimmed();
    // An empty read fails without a message from here; only a different card brings up the one
    // below.
    if (read.isEmpty())
        return false;
    if (read == expected)
        return true;
    ui::message(nullptr, QStringLiteral("卡非法"), QStringLiteral("当前病人信息与IC卡信息不一致,请重新读卡再操作!"),
                ui::Icon::None, ui::Buttons::Ok);
    return false;
}

int ResetCardDepositFee(const QString& cardNo)
{
    const QString number = cardNo.trimmed();
    if (number.isEmpty() || session::chargeParameters.patients.useIcCard == u"N")
        return 0;
    db::Connection& db = hisDb();
    // Run alone so that a failure leaves the caller's save usable.
    const bool done = db.attempt([&] {
        db.exec(QStringLiteral("UPDATE IC_YHXX00 SET ICKJE0 = 0, SFDM00 = '0' WHERE ICKH00 = :ickh"),
                {{QStringLiteral("ickh"), number}});
    });
    if (!done)
        common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), db.lastError());
    return 0;
}

CardDepositLine GetCardDepositLine(qint64 patientId)
{
    db::Connection& db = hisDb();
    CardDepositLine line;
    const bool read = db.attempt([&] {
        // The caption is set before the fee is looked at, so callers get a label even when the
        // text stays empty.
        const CardFeeItem item = cardFeeItem(db);
        line.label = CardDepositCaption(item);
        const QString fee = item.found ? item.price.plainText() : QStringLiteral("0");
        if (!unsettledCardFees(db, patientId).isZero())
            line.text = line.label + fee;
    });
    if (!read) {
        // Reported, never printed as a made-up amount.
        qCWarning(lcCardEntry) << "card deposit line:" << db.lastError();
        common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), db.lastError());
        return line;
    }
    // Suppression empties only the text and keeps the label.
    if (depositLineSuppressed(db, patientId))
        line.text.clear();
    return line;
}

QString GetCardDepositAmount(qint64 patientId)
{
    db::Connection& db = hisDb();
    QString amount;
    const bool read = db.attempt([&] {
        // The sum only decides between "0" and a fee; the amount itself is the item's price with
        // two decimals.
        if (unsettledCardFees(db, patientId).isZero()) {
            amount = QStringLiteral("0");
            return;
        }
        const CardFeeItem item = cardFeeItem(db);
        amount = item.found ? item.price.toString(2) : QStringLiteral("0");
    });
    if (!read) {
        qCWarning(lcCardEntry) << "card deposit amount:" << db.lastError();
        return amount + QStringLiteral("0.00");
    }
    return amount;
}

bool CardEditKey(QLineEdit* edit, int key)
{
    // Whatever is thrown, the edit is emptied and the key test still runs, so Enter can return
    // true with an empty edit and the window must cope with that.
    try {
        interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edit, key);
    } catch (...) {
        edit->clear();
    }
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace his::cards
