#pragma once

#include "slips/engine/RegistrationSlipValues.h"

#include <QString>
#include <QStringList>

// What the registration slip layouts and the printer-port text derive from the slip record.
namespace his::slips {

// The remark box of the three-part slips: caption ("诊疗费:") and value ("  10.00元") lines by
// turns, for every entry of the remark.
QStringList RemarkLinePairs(const QString& remark);

// The detail lines of the slip with address and visit count: the registration fee (when there is
// one), then at most five whole remark entries.
QStringList FarvenRemarkLines(const QString& feeAmount, const QString& remark);

// The consultation amount of the prescription-note slip: the entries captioned 诊疗费 or 诊察费,
// summed, "0.00" when there is none.
QString ConsultationAmount(const QString& remark);

// The record number, marked "(医保)" for an insured registration.
QString InsuredRecordNo(const QString& recordNo, const QString& insuranceNo);

// "本单自挂号日起<days>天内有效！"
QString ValidityNote(int days);

// `value` followed by blanks up to `width` bytes of its GBK text (nothing added when it is as
// wide or wider).
QString PadBytes(const QString& value, int width);

// The text lines of one slip on the printer port (the first five remark entries), without the
// leading empty line of a single slip.
QStringList RegistrationSlipLines(const RegistrationSlipValues& slip);

// The lines as the port receives them: GBK, each ended by CR LF.
QByteArray PortBytes(const QStringList& lines);

} // namespace his::slips
