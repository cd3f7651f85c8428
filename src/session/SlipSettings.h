#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the slip, day-list and hand-in printing reads; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_SLIPS_PARAMETERS(X) \
    X("SF_FYQDBZXXNR", fyqdbzxxnrA, Text, "", 0) /* first remark text printed on the prescription/fee list (its BZ0000 gives the second) */ \
    X("SF_VQGHDTL", nnghdtlA, SlotPairFirst, 10, Reset) /* registration slip top margin in mm (before the comma) */ \
    X("SF_VQGHDTL", nnghdtlB, SlotPairSecond, 10, Reset) /* registration slip left margin in mm (after the comma) */ \
    X("SF_RQDBOTTOMRIGHT", dailyListBottomRight1, SlotPairFirst, 0, 0) /* day list (日清单) bottom margin */ \
    X("SF_RQDBOTTOMRIGHT", dailyListBottomRight2, SlotPairSecond, 0, 0) /* day list (日清单) right margin */ \
    X("SF_RQDTOPLEFT", dailyListTopLeft1, SlotPairFirst, 0, Reset) /* day list (日清单) top margin */ \
    X("SF_RQDTOPLEFT", dailyListTopLeft2, SlotPairSecond, 0, Reset) /* day list (日清单) left margin */ \
    X("SF_SFDYTSJKD", printSpecialHandInSlip, FlagAnyCase, false, Reset) /* Y: hand-in sheet adds patient-category notes and offers the 低保 hand-in report */ \
    X("SF_SFDYZLD", printTreatmentSlips, FlagAnyCase, false, Reset) /* Y: print treatment slips (治疗单) after charging */ \
    X("SF_YJJDSFDYPJH", depositSlipPrintsReceiptNo, Flag, true, Reset) /* Y: deposit receipts and refund slips show the document number */ \
    X("ZY_QDDYSFGJNRCDZDHH", zyQddysfgjnrcdzdhh, Upper, "N", 0) /* Y: YN summary list wraps long item code, name and size */ \
    X("SF_MZQDSFXSJMJE", mzqdsfxsjmje, Text, "N", 0) /* Y: fee list shows the reduction (减免) amount and self-pay parts */ \
    X("SF_MZRQDSFXSZHYE", mzrqdsfxszhye, Text, "N", 0) /* Y: YN and RASKEN day-list layouts show the deposit-account balance */ \
    X("SF_RQDZFBLSFTXNJYY", rqdzfblsftxnjyy, Text, "N", 0) /* not N: YN day lists take items with insurance class and self-pay ratio */ \
    X("SF_RQDZZ0_SETUP0", rqdzz0Setup0, Text, "N", 0) /* day-list layout: Y, NY, YN, RASKEN, YNY, FYQD; other values standard layout */ \
    X("SF_BRCFQDSFXSTXM", brcfqdsfxstxm, Trimmed, "N", 0) /* Y: prescription list prints the registration-number barcode */ \
    X("SF_JKRBBSFXSGHF", jkrbbsfxsghf, Trimmed, "N", 0) /* Y: hand-in format 0 preview shows registration cash refunds in own column */ \
    X("SF_MZRQDSFXSJFJE", mzrqdsfxsjfje, Trimmed, "N", 0) /* Y: YN day-list summary shows the patient's cash payments */ \
    X("SF_SFDYGEDZBB", sfdygedzbb, Trimmed, "N", 0) /* Y: hand-in format 6 also prints the city public-medical cost list */ \
    X("SF_YJJFPSFSYXGS", yjjfpsfsyxgs, Trimmed, "N", 0) /* Y: deposit receipts print from report file 门诊预缴金格式.fr3 */ \
    X("SF_YJJTKJESFXSFS", yjjtkjesfxsfs, Trimmed, "N", 0) /* Y: deposit refund slips show the refunded amount with a minus sign */ \
    X("SF_MZQDSFXSZFJE", mzqdsfxszfje, Trimmed, "Y", 0) /* N: new fee list hides the self-pay amount */ \
    X("SF_MZQDXJSFXSZDYH", mzqdxjsfxszdyh, Trimmed, "Y", 0) /* Y: prescription list uses the standard preview layout; other the TOLU layout */ \
    X("SF_YJJDGS0", yjjdgs0, Trimmed, "0", 0) /* deposit slip layout code (also receipt and refund layouts) */ \
    X("SF_DYBRXX_TOPLEFT", dybrxxTopleft, Trimmed, "", 0) /* record cover label margins "top,left" in mm (empty: 10,10) */ \
    X("SF_TYJJDLEFTTOP", tyjjdlefttop, Trimmed, "", 0) /* page adjustment of deposit refund slips and bank refund notice (top,left,width,length) */ \
    X("SF_YJJDLEFTTOP", yjjdlefttop, Trimmed, "", 0) /* page adjustment of deposit receipt layouts: top,left,width,length in mm */ \
    X("SF_GHDHeigh", regSlipPageHeight, Number, 85.73, 0) /* registration slip paper height in mm */ \
    X("SF_GHDWidth", regSlipPageWidth, Number, 224.1, 0) /* registration slip paper width in mm */ \
    X("SF_MZJKDGS0", handInSlipFormat, Trimmed, "0", 0) /* cashier hand-in sheet (缴款单) format, 0 to 7 */ \
    X("SF_PRINTGHHFZDXZDY", printghhfzdxzdy, Integer, 0, 0) /* 1 or more: registration slip prints through that print template id; 0 standard layout */ \
    X("SF_PRINTYJJPJTKZDY", printyjjpjtkzdy, Integer, 0, 0) /* 1 or more: deposit refund slips print through that print template id */ \
    X("SF_PRINTYJJPJZDY", printyjjpjzdy, Integer, 0, 0) /* 1 or more: deposit receipts print through that print template id */

namespace his::session {

struct SlipSettings {
    HIS_SLIPS_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const SlipSettings&) const = default;
};

} // namespace his::session
