/*
 * Derives the printable texts of a registration slip from its record, without database or printer.
 * The remark is the main input: a list of "caption:value;" entries, which the functions split into
 * pairs, whole lines or a sum. RegistrationSlipLines sets the record out in fixed byte columns,
 * and PortBytes then encodes those lines for the port.
 */
#include "slips/engine/RegistrationSlipRules.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Money.h"
#include "platform/core/Text.h"

#include <cmath>

namespace his::slips {

namespace {


struct RemarkPair {
    QString caption;
    QString value;
};

// Reads the entry at the front of `rest` ("caption:value;") and cuts it off.
RemarkPair takePair(QString& rest)
{
    // "诊疗费:10.00元;挂号费:5.00元;" gives the caption "诊疗费:" and the value "  10.00元", and leaves
    // "挂号费:5.00元;". Without a colon the caption is just ":".
    const int colon = rest.indexOf(u':');
    RemarkPair pair;
    pair.caption = (colon < 0 ? QString() : rest.left(colon)) + u':';
    const QString after = colon < 0 ? rest : rest.mid(colon + 1);
    const int semicolon = after.indexOf(u';');
    pair.value = S("  ") + (semicolon < 0 ? after : after.left(semicolon));
    rest = semicolon < 0 ? QString() : after.mid(semicolon + 1);
    return pair;
}

} // namespace

QStringList RemarkLinePairs(const QString& remark)
{
    // The added semicolon closes a last entry that lacks one. If the remark already ended with
    // one, a lone ";" is left over, which the size test below treats as the end.
    QString rest = remark.trimmed() + u';';
    QStringList lines;
    while (rest.size() > 1) {
        const RemarkPair pair = takePair(rest);
        lines << pair.caption << pair.value;
    }
    return lines;
}

QStringList FarvenRemarkLines(const QString& feeAmount, const QString& remark)
{
    QStringList lines;
    if (!feeAmount.trimmed().isEmpty())
        lines << S("挂号费:") + feeAmount + S("元");
    QString rest = remark.trimmed() + u';';
    // `rest` keeps its closing semicolon until it is used up, so the search inside always finds
    // one. With the fee line the result has at most six lines.
    for (int i = 0; i < 5 && rest.size() > 1; ++i) {
        const int semicolon = rest.indexOf(u';');
        lines << rest.left(semicolon);
        rest = rest.mid(semicolon + 1);
    }
    return lines;
}

QString ConsultationAmount(const QString& remark)
{
    Money sum;
    for (const QString& entry : remark.split(u';')) {
        const QString e = entry.trimmed();
        for (const char* caption : {"诊疗费:", "诊察费:"}) {
            if (!e.startsWith(S(caption)))
                continue;
            QString amount = e.mid(S(caption).size());
            // The unit is cut off so that only the number is parsed: "诊疗费:10.00元;诊察费:8.50元" sums
            // to "18.50".
            const int yuan = amount.indexOf(S("元"));
            if (yuan >= 0)
                amount = amount.left(yuan);
            sum += common::SafeStrToMoney(amount);
        }
    }
    return sum.toString(2);
}

QString InsuredRecordNo(const QString& recordNo, const QString& insuranceNo)
{
    return insuranceNo.trimmed() != u"0" ? recordNo + S("(医保)") : recordNo;
}

QString ValidityNote(int days) { return S("本单自挂号日起") + QString::number(days) + S("天内有效！"); }

QString PadBytes(const QString& value, int width)
{
    // Widths count bytes because a Chinese character takes two: "张三" padded to 21 gets 17 blanks.
    // A longer value is not cut and pushes the later columns right.
    const int bytes = text::gbkLength(value);
    return bytes >= width ? value : value + QString(width - bytes, u' ');
}

QStringList RegistrationSlipLines(const RegistrationSlipValues& s)
{
    // The slip has room for five pairs: the first five entries print, never a later group in
    // their place.
    QString rest = s.gRegSlipRemark.trimmed() + u';';
    // Once the remark is used up, takePair returns the caption ":" and a blank value, so all five
    // pairs are set.
    RemarkPair pairs[5];
    for (RemarkPair& pair : pairs)
        pair = takePair(rest);

    QStringList lines;
    lines << QString() << QString() << QString() << QString();
    // The serial number prints three times, starting at byte offsets 17, 63 and 94.
    lines << QString(17, u' ') + PadBytes(s.gRegSlipSerialNo, 46) + PadBytes(s.gRegSlipSerialNo, 31) + s.gRegSlipSerialNo;
    lines << QString() << QString();
    const QString columns[5][4] = {
        {s.gRegSlipPatientName, s.gRegSlipRecordNo, s.gRegSlipPatientName, s.gRegSlipRecordNo},
        {s.gRegSlipDate, s.gRegSlipTime, s.gRegSlipDate, s.gRegSlipTime},
        {s.gRegSlipDeptName, s.gRegSlipDoctorName, s.gRegSlipDeptName, s.gRegSlipDoctorName},
        {s.gRegSlipRegTypeName, s.gRegSlipRegNo, s.gRegSlipRegTypeName, s.gRegSlipRegNo},
        {s.gRegSlipOperator, s.gRegSlipFeeText, s.gRegSlipOperator, s.gRegSlipFeeText2},
    };
    for (int i = 0; i < 5; ++i) {
        // A caption of only ":" belongs to a missing entry and prints as nothing.
        const QString caption = pairs[i].caption.trimmed() == u":" ? QString() : pairs[i].caption;
        lines << QString(96, u' ') + caption;
        // The widths 9 + 21 + 26 + 21 + 19 make 96, which puts the value right under its caption.
        // Changing one width means changing the 96 above as well.
        lines << QString(9, u' ') + PadBytes(columns[i][0], 21) + PadBytes(columns[i][1], 26) +
                     PadBytes(columns[i][2], 21) + PadBytes(columns[i][3], 19) + pairs[i].value;
    }
    // Brings each slip to 22 lines, whatever the number of remark entries.
    for (int i = 0; i < 5; ++i)
        lines << QString();
    return lines;
}

QByteArray PortBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += text::toGbk(line) + "\r\n";
    return bytes;
}

} // namespace his::slips
