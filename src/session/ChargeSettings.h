#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only fee entry and the charge save read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_CHARGE_PARAMETERS(X) \
    X("MZSF_FYBXJJZYXQC", mzsfFybxjjzyxqc, Char, "N", 0) /* first char Y or G: cash bill commit left to payment dialog, whose cancel rolls charge back */ \
    X("SF_GFBRXJJSSFKXFB", publicCashChooseCategory, Text, "N", 0) /* Y: public-expense patients paying cash may choose the insured category */ \
    X("SF_GFBRXJJSSFKXGZFBL", publicCashChooseRatio, Text, "N", 0) /* Y: public-expense cash patients may choose self-pay ratio; save records ratios and class */ \
    X("SF_LSCFHJBRYF", lscfhjbryf, Id, 0, Reset) /* pharmacy id preselected in the loose-prescription window (0 = none) */ \
    X("SF_LSCFSFNFSRBRXM", tempRxNameEntry, Trimmed, "N", Reset) /* Y: name and sex may be typed for a loose prescription or visit without registration */ \
    X("SF_SFSYJZSX", useVisitSequence, FlagAnyCase, false, Reset) /* Y: fee windows show the account ceiling (记账上限) and category summary */ \
    X("SF_SFZDTJYJD", autoSubmitExamOrders, FlagAnyCase, false, Reset) /* Y: pending medical-tech orders are added to the fee grid when the patient loads */ \
    X("SF_XZXGTBLBCS", xzxgtblbcs, Integer, 0, 0) /* largest number of insured-category changes of one patient (0 = no limit) */ \
    X("SF_YJJGHFYDJQDQYBZH", yjjghfydjqdqybzh, Char, "N", 0) /* first char Y: insured deposit-account patients are offered the insurance card read */ \
    X("SF_YJXMYXTS", yjxmyxts, Integer, 7, 0) /* days back shown in medical-tech item maintenance and search (default 7) */ \
    X("YF_CFZJE_CZFS", yfCfzjeCzfs, SmallInteger, 0, RoundingMode) /* rounding mode of a self-pay patient's prescription total (0 half up, 1 up) */ \
    X("YF_CFZJE_CZFS_YB", yfCfzjeCzfsYb, SmallInteger, 0, RoundingMode) /* rounding mode of an insured patient's prescription total (0 half up, 1 up) */ \
    X("YF_CFZJE_SRWS", yfCfzjeSrws, SmallInteger, 2, 0) /* decimal places of a self-pay patient's prescription total */ \
    X("YF_CFZJE_SRWS_YB", yfCfzjeSrwsYb, SmallInteger, 2, 0) /* decimal places of an insured patient's prescription total */ \
    X("SF_LSCLSFXZ", lsclsfxz, Text, "N", 0) /* Y: item picker restricts items by national code and visit (临床 restriction) */ \
    X("SF_MZLSCFSFCSMFH", mzlscfsfcsmfh, Text, "N", 0) /* Y: a loose prescription creates a free registration and is moved to that visit */ \
    X("SF_SFYXSFCDLYJXM", sfyxsfcdlyjxm, Text, "N", 0) /* Y: fee window shows the 医技代录 and 医技修改 buttons */ \
    X("SF_SRYSSFXSBYYS", sryssfxsbyys, Text, "N", 0) /* Y: doctor picker lists only doctors of the login department's hospital */ \
    X("SF_YBDJSLJE", ybdjslje, Text, "N", 0) /* Y: an insured line whose amount differs from price x qty is sent as 1 unit at amount */ \
    X("SF_YBFYDJSFZDBSDJF", ybfydjsfzdbsdjf, Text, "N", 0) /* Y: fee class 3 herbal prescriptions get no decoction fee (ZYDJS0 set 0) */ \
    X("SF_YBGRZHZWYXQFJE", ybgrzhzwyxqfje, Text, "N", 0) /* Y: insurance personal-account balance counts as allowed arrears in fee entry */ \
    X("XT_XYCYTCF", xtXycytcf, Text, "N", 0) /* Y: western and patent prescriptions may take drugs of classes 0, 1 and 3 */ \
    X("YJ_XMZJYSWSSKS", yjXmzjyswssks, Text, "N", 0) /* Y: free doctor choice for medical-tech items needs the department first */ \
    X("SF_BJJESFBKKQFJE", bjjesfbkkqfje, Trimmed, "N", TrimName) /* Y: allowed arrears are not counted in the balance check of fee entry */ \
    X("SF_LRSFXMSFABHPX", lrsfxmsfabhpx, Trimmed, "N", 0) /* Y: item picker sorts items by code (BH0000) */ \
    X("SF_MZSFYSZJHM", mzsfyszjhm, Trimmed, "N", 0) /* Y: insurance line data sends the doctor's certificate number instead of name */ \
    X("SF_SFYJSGNZDQY", sfyjsgnzdqy, Trimmed, "N", 0) /* Y: insured patient without pre-settlement goes to insurance registration and swipe */ \
    X("SF_TSBRFYDJ", tsbrfydj, Trimmed, "N", 0) /* Y: fee window uses a name look-up and generates a temporary record number */ \
    X("SF_XMYBFYDJSFKXZHLX", xmybfydjsfkxzhlx, Trimmed, "N", 0) /* N: under item-level insurance, insured patients' account class is fixed to 0 */ \
    X("ZY_YBFPBH", zyYbfpbh, Trimmed, "N", Reset) /* Y: insurance data sends the invoice item code instead of its name */ \
    X("SF_SFXMCGSXSFCF", sfxmcgsxsfcf, Trimmed, "Y", Reset) /* Y: insured item priced over its ceiling is split into covered and excess rows */ \
    X("SF_YBBRTSBZSFXSYJXM", ybbrtsbzsfxsyjxm, Trimmed, "Y", 0) /* Y: insured special-disease patients get pending medical-tech orders added */ \
    X("YF_ZYFJF_YPNM00", yfZyfjfYpnm00, Text, "0", 0) /* drug id of the herbal surcharge item; 0 none, surcharge box hidden */ \
    X("SF_TSBRFYDJXMWH", tsbrfydjxmwh, Trimmed, "0", 0) /* not 0: special-patient fee entry offers only this charge item id */ \
    X("TJ_ZEJMXMID", tjZejmxmid, Trimmed, "", 0) /* check-up reduction item id: may be negative; left out of the check-up list line */ \
    X("SF_YJJGHZXJ", yjjghzxj, Flag, false, Reset) /* Y: registration fee of fee class 3 deposit patients is charged in cash */ \
    X("SF_FYBXMSFSYYBBH", fybxmsfsyybbh, Flag, true, Reset) /* on: excess row of a ceiling-split item uses the insurance item code */ \
    X("SF_FYDJXZCFD", fydjxzcfd, FlagAnyCase, false, 0) /* Y: unbilled prescriptions are not imported; 添加处方单 turns red instead */ \
    X("SF_YXSYDZQB", allowEWallet, Trimmed, "N", CacheEarly) /* Y: the electronic wallet may be used */ \
    X("SF_SFTSJZSX", sftsjzsx, Trimmed, "", CacheEarly) /* comma list of fee classes that get the account ceiling reminder; empty off */ \
    X("SF_DKZDDW", cardReadAutoFocus, Flag, false, Reset) /* on: after a card read the search dialog moves on to the latest usable registration */ \
    X("SF_FYDJSFXSGQGH", showExpiredRegistrations, Text, "N", 0) /* Y: fee entry also lists registrations whose validity has run out */ \
    X("SF_FYDJYSSFWK", feeEntryDoctorOptional, Flag, true, Reset) /* on: a fee line may be saved without a doctor (doctor becomes 0) */ \
    X("SF_SFQYGTYBJK", useRailwayInsurance, Trimmed, "N", 0) /* Y: railway (广铁医保) insurance interface in use */ \
    X("SF_SFQYPYJMYBJK", useResInsBridge, Trimmed, "N", 0) /* Y: Panyu residents' insurance bridge in use */ \
    X("SF_SFQYPYYBJK", useEmpInsBridge, Text, "N", 0) /* Y: Panyu employees' insurance bridge in use */ \
    X("SF_SFGLGZGHD", sfglgzghd, Text, "N", 0) /* Y: correction and refund modes filter the registration list */ \
    X("SF_FYDJSSFBSYFYGH", fydjssfbsyfygh, Trimmed, "N", 0) /* Y: registrations with documents are drawn purple in Panyu search lists */

namespace his::session {

struct ChargeSettings {
    HIS_CHARGE_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const ChargeSettings&) const = default;
};

} // namespace his::session
