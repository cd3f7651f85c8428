#pragma once

// The system parameters of XT_XTCS00 the charging module keeps as process-wide values: one row
// per value (a pair fills two values from one parameter).
// X(parameter name, value, kind, default, quirks)
// Quirks: Reset (back to the default at the start of every load), TrimName (the row's name is
// compared trimmed), Quiet (a wrong kind falls back without a warning), HospitalDefault and
// TimeDefault (the reset value is the trimmed hospital id or the time of the load), Cache and
// CacheEarly (taken from the login-time parameter cache instead of the table), RoundingMode (a
// rounding method: 0 half up or 1 up; any other value falls back to the default with a warning).
// The first two thirds are read before the card fee is priced, so IC_SFDM stays near the top.
#define HIS_SYSTEM_PARAMETERS(X) \
    X("GHYXTS", gRegistrationValidDays, Integer, 0, 0) /* days a registration stays valid for charging; search dialogs start that many days back */ \
    X("IC_SFDM", gCardFeeItemId, NumberOrZero, 0, Reset) /* charge item id of the card fee (its price is read at load); 0 = none */ \
    X("MZSF_FYBXJJZYXQC", gParamMzsfFybxjjzyxqc, Char, "N", 0) /* first char Y or G: cash bill commit left to payment dialog, whose cancel rolls charge back */ \
    X("MZSF_SFTSDYZSFP", gAskPrintPaperInvoice, Text, "N", 0) /* Y: ask before printing the paper invoice */ \
    X("MZSF_YJJGHFB", gDepositRegFeeClasses, List, "", 0) /* comma list of fee classes that may pay registration from the deposit account */ \
    X("MZ_FPGS00", gParamMzFpgs00A, PagePairFirst, 12, 0) /* invoice top margin (first number of MZ_FPGS00 "top,left"; 12 if unreadable) */ \
    X("MZ_FPGS00", gParamMzFpgs00B, PagePairSecond, 10, 0) /* invoice left margin (second number of MZ_FPGS00 "top,left"; 10 if unreadable) */ \
    X("SF_BLHSFZDSC", gAutoRecordNo, Text, "N", 0) /* Y: a blank medical-record number gets a generated one */ \
    X("SF_CGXESFYXQR", gDepositOverLimitConfirm, CharTrimmed, "N", 0) /* deposit above the limit: N refuses it, Y asks whether to accept it */ \
    X("SF_DKZDDW", gCardReadAutoFocus, Flag, false, Reset) /* on: after a card read the search dialog moves on to the latest usable registration */ \
    X("SF_DYYBFP", gPrintInsuranceInvoice, Trimmed, "1", 0) /* insured invoices: 1 HIS prints all, 2 only rural-coop patients, other none */ \
    X("SF_EJBBCFHS", gSubReportSplitRows, Integer, 25, Reset) /* rows per page when a secondary report is split for printing */ \
    X("SF_EJBBCFLS", gSubReportSplitColumns, Integer, 0, Reset) /* columns per page when a secondary report is split for printing */ \
    X("SF_EJBBSFCF", gSubReportSplit, Text, "N", Reset) /* Y: secondary reports are split into pages (split print) */ \
    X("SF_FPDYGHRQ", gParamFpdyghrq, CharTrimmed, "N", 0) /* first char Y: old invoice layouts print the visit-time line (就诊时间) */ \
    X("SF_FPHeigh", gInvoicePageHeight, Number, 97.1, 0) /* invoice paper height in mm */ \
    X("SF_FPLEFT", gInvoiceLeftMargin, Number, 10, Reset) /* invoice left offset in mm */ \
    X("SF_FPLXBZ0", gInvoiceTypeFlag, Text, "0", 0) /* invoice region format: 1 Xiamen, 2 Guangzhou (also regional card window), other standard */ \
    X("SF_FPTOP", gInvoiceTopMargin, Number, 10, Reset) /* invoice top offset in mm */ \
    X("SF_FPWidth", gInvoicePageWidth, Number, 179, 0) /* invoice paper width in mm */ \
    X("SF_FYDJSFXSGQGH", gShowExpiredRegistrations, Text, "N", 0) /* Y: fee entry also lists registrations whose validity has run out */ \
    X("SF_FYDJYSSFWK", gFeeEntryDoctorOptional, Flag, true, Reset) /* on: a fee line may be saved without a doctor (doctor becomes 0) */ \
    X("SF_FYJSQZGNSFQY", gEnableSettleClear, Trimmed, "Y", 0) /* Y: settlement offers settle-and-clear (清账) */ \
    X("SF_FYQDBZXXNR", gParamFyqdbzxxnrA, Text, "", 0) /* first remark text printed on the prescription/fee list (its BZ0000 gives the second) */ \
    X("SF_GFBRXJJSSFKXFB", gPublicCashChooseCategory, Text, "N", 0) /* Y: public-expense patients paying cash may choose the insured category */ \
    X("SF_GFBRXJJSSFKXGZFBL", gPublicCashChooseRatio, Text, "N", 0) /* Y: public-expense cash patients may choose self-pay ratio; save records ratios and class */ \
    X("SF_GHD000_PRINT0", gRegSlipPrintMode, Trimmed, "0", 0) /* registration slip: 0 direct printing allowed; other: no slip, hint window, size locked */ \
    X("SF_GHDHeigh", gRegSlipPageHeight, Number, 85.73, 0) /* registration slip paper height in mm */ \
    X("SF_GHDLX0", gRegSlipType, Trimmed, "", Reset|HospitalDefault) /* registration slip layout/site mode (default hospital id); 9: server checks, no disease ask */ \
    X("SF_GHDWidth", gRegSlipPageWidth, Number, 224.1, 0) /* registration slip paper width in mm */ \
    X("SF_GHLBBH", gParamGhlbbh, Text, "-100000", 0) /* not -100000: registration uses the single fee item SF_GHXMBH; class and dept not required */ \
    X("SF_GHXMBH", gParamGhxmbh, Text, "-1000", 0) /* fee item id of the fixed registration fee (used when SF_GHLBBH is set) */ \
    X("SF_GYBRDTGHXDCS", gParamGybrdtghxdcs, Integer, 0, 0) /* daily registration limit of one public-medical patient (0 = no limit) */ \
    X("SF_JSJZTKFPSFXSQZQYJJYE", gShowDepositBalanceOnInvoice, Text, "N", 0) /* Y: settle-and-return invoices show the deposit balance before clearing; N prints 0 */ \
    X("SF_JZBRDTFPXZZS", gCreditDailyInvoiceLimit, Number, 0, Reset) /* above 0: invoices per day allowed for an account (credit) patient */ \
    X("SF_KP_FPZRDYMS", gKpTransferPrintMode, Integer, 1, Reset) /* print mode sent with each invoice transferred to the outside invoicing system */ \
    X("SF_KP_LJDLKPXTFS", gParamKpLjdlkpxtfs, Integer, 0, Reset) /* 0: log on to invoicing system with operator's own account; other: plain connect */ \
    X("SF_KP_MZFPDYPLBH", gKpInvoiceTypeCode, Text, "", Reset) /* receipt type code of outpatient invoices in the outside invoicing system */ \
    X("SF_KP_SFQDZRXDTS", gParamKpSfqdzrxdts, Integer, 200, 0) /* largest number of charge-list groups sent to the invoicing system (200) */ \
    X("SF_LEDDISPJK", gUseLedDisplay, Trimmed, "N", 0) /* Y: LED fee display in use (folder from leddispjk.ini); received total is shown there */ \
    X("SF_LSCFHJBRYF", gParamLscfhjbryf, Number, 0, Reset) /* pharmacy id preselected in the loose-prescription window (0 = none) */ \
    X("SF_LSCFSFNFSRBRXM", gTempRxNameEntry, Trimmed, "N", Reset) /* Y: name and sex may be typed for a loose prescription or visit without registration */ \
    X("SF_MZBLH0", gPrintMedicalRecordPage, Trimmed, "", 0) /* 1: print the medical-record first page for a new patient */ \
    X("SF_MZBLSYGS", gMedicalRecordPageFormat, Text, "0", 0) /* record first page format: 1 overprint, 2 fr3 template, other plain cover */ \
    X("SF_MZFPSFDYYBGRZHYE", gInvoicePrintsInsAccountBalance, Flag, true, Reset) /* on: invoices print the insurance personal-account balance */ \
    X("SF_MZJKDGS0", gHandInSlipFormat, Trimmed, "0", 0) /* cashier hand-in sheet (缴款单) format, 0 to 7 */ \
    X("SF_MZJSSFXSBFSYB", gShowPartialInsurance, Trimmed, "N", 0) /* Y: settlement shows 不发送医保 box; refund opens insured patients without ins. reg no */ \
    X("SF_MZSFJJBSJ", gCashierHandoverTime, Trimmed, "", Reset|TimeDefault) /* cashier hand-over time of day (default: load time); presets hand-in cut-off */ \
    X("SF_MZYJJXZ", gDepositLimitAmount, Amount, 0, Reset) /* above 0: largest outpatient deposit that may be paid in at once */ \
    X("SF_NEWFPHeigh", gParamNewfpheigh, Number, 106.1, 0) /* paper height of the new invoice format in mm */ \
    X("SF_NEWFPWidth", gParamNewfpwidth, Number, 194, 0) /* paper width of the new invoice format in mm */ \
    X("SF_VQGHDTL", gParamNnghdtlA, SlotPairFirst, 10, Reset) /* registration slip top margin in mm (before the comma) */ \
    X("SF_VQGHDTL", gParamNnghdtlB, SlotPairSecond, 10, Reset) /* registration slip left margin in mm (after the comma) */ \
    X("SF_PJDKDY", gPrintReceiptToPort, Trimmed, "N", 0) /* Y: slips and receipts print as text to the printer port; N: layouts on the printer */ \
    X("SF_PJHSC0", gAutoReceiptNo, Trimmed, "", 0) /* 1: receipt and invoice numbers come from the operator's receipt books automatically */ \
    X("SF_PRINTBLSYZDY", gMedicalRecordPageTemplate, Integer, 0, 0) /* 1 or more: record first page prints through that print template id */ \
    X("SF_PRINTGHHFZDXZDY", gParamPrintghhfzdxzdy, Integer, 0, 0) /* 1 or more: registration slip prints through that print template id; 0 standard layout */ \
    X("SF_PRINTTJDWPJZDY", gParamPrinttjdwpjzdy, Integer, 0, 0) /* print template id of the split invoice of a check-up unit */ \
    X("SF_PRINTYJJPJTKZDY", gParamPrintyjjpjtkzdy, Integer, 0, 0) /* 1 or more: deposit refund slips print through that print template id */ \
    X("SF_PRINTYJJPJZDY", gParamPrintyjjpjzdy, Integer, 0, 0) /* 1 or more: deposit receipts print through that print template id */ \
    X("SF_PageHeigh", gDefaultPageHeight, Number, 270, 0) /* list page height used when the operator has no own page height */ \
    X("SF_PageWidth", gDefaultPageWidth, Number, 210, 0) /* list page width used when the operator has no own page width */ \
    X("SF_QSJDYJJZELB", gParamQsjdyjjzelb, Integer, 0, 0) /* non-zero: deposit totals count only positive payments */ \
    X("SF_RQDBOTTOMRIGHT", gDailyListBottomRight1, SlotPairFirst, 0, 0) /* day list (日清单) bottom margin */ \
    X("SF_RQDBOTTOMRIGHT", gDailyListBottomRight2, SlotPairSecond, 0, 0) /* day list (日清单) right margin */ \
    X("SF_RQDTOPLEFT", gDailyListTopLeft1, SlotPairFirst, 0, Reset) /* day list (日清单) top margin */ \
    X("SF_RQDTOPLEFT", gDailyListTopLeft2, SlotPairSecond, 0, Reset) /* day list (日清单) left margin */ \
    X("SF_SFCFFP", gSplitInvoices, Trimmed, "N", Reset) /* Y: settlement invoices may be split; billed and self-pay parts from invoice items */ \
    X("SF_SFCKJDDW", gParamSfckjddw, Integer, 1, Reset|Quiet) /* payment dialog grid column 1-6 that gets the cursor; other values focus Confirm */ \
    X("SF_SFCLYBJKDFS", gInsSendMarkEnabled, Trimmed, "N", 0) /* Y: keep a send marker around insurance charges; unfinished send must be cleared first */ \
    X("SF_SFCLYBJKDFS_BC", gInsSendMarkDailyLog, Trimmed, "N", 0) /* Y: also write each insurance request and reply to a daily text log */ \
    X("SF_SFCYSSWR", gUseRoundHalfUp, Trimmed, "N", 0) /* Y: money rounded half up (with SF_ZY_FFJJ, amount due raised to whole jiao) */ \
    X("SF_SFDYQD", gPrintItemList, Trimmed, "N", Reset) /* Y: print/offer the fee (prescription) list after the invoice */ \
    X("SF_SFDYTSJKD", gPrintSpecialHandInSlip, FlagAnyCase, false, Reset) /* Y: hand-in sheet adds patient-category notes and offers the 低保 hand-in report */ \
    X("SF_SFDYZLD", gPrintTreatmentSlips, FlagAnyCase, false, Reset) /* Y: print treatment slips (治疗单) after charging */ \
    X("SF_SFQYCZPJKPJK", gUseFiscalBillInterface, Text, "N", Reset) /* Y together with SF_QYKPXT: invoices go to the outside fiscal invoicing system */ \
    X("SF_SFQYDZQB", gUseEWallet, Trimmed, "0", 0) /* 1: electronic wallet in use (wallet button and balance) */ \
    X("SF_SFQYGTYBJK", gUseRailwayInsurance, Trimmed, "N", 0) /* Y: railway (广铁医保) insurance interface in use */ \
    X("SF_SFQYPOSJK", gUsePos, Trimmed, "N", 0) /* Y: bank POS interface in use */ \
    X("SF_SFQYPYJMYBJK", gUseResInsBridge, Trimmed, "N", 0) /* Y: Panyu residents' insurance bridge in use */ \
    X("SF_SFQYPYYBJK", gUseEmpInsBridge, Text, "N", 0) /* Y: Panyu employees' insurance bridge in use */ \
    X("SF_SFQYXFP_GZ", gUseNewRegionalInvoice, Trimmed, "N", 0) /* Y: with format 2, the new Guangzhou template invoice is printed */ \
    X("SF_SFSYICK", gUseIcCard, Text, "N", 0) /* Y: IC cards are in use */ \
    X("SF_SFSYJZK", gUseVisitCard, Text, "Y", 0) /* Y: search windows open on the card page and read the card at once */ \
    X("SF_SFSYJZSX", gUseVisitSequence, FlagAnyCase, false, Reset) /* Y: fee windows show the account ceiling (记账上限) and category summary */ \
    X("SF_SFSYSFXMZMYHJM", gUseItemDiscounts, Trimmed, "N", 0) /* Y: charge-item discounts/reductions in use (shown beside total); N turns total check on */ \
    X("SF_SFYXTZZJE", gAllowTotalAdjust, FlagAsStored, true, Reset) /* on: clearing/card return and transfer refunds allowed with a transfer balance */ \
    X("SF_SFZDTJYJD", gAutoSubmitExamOrders, FlagAnyCase, false, Reset) /* Y: pending medical-tech orders are added to the fee grid when the patient loads */ \
    X("SF_TJJSSJ", gStatEndTime, Text, "17:00:00", 0) /* default end time of statistics and list periods */ \
    X("SF_TJKSSJ", gStatStartTime, Text, "08:00:00", 0) /* default start time of statistics and list periods */ \
    X("SF_XEXMHZMXBZDY", gQuotaItemReportTemplate, Text, "0", 0) /* print template id of the quota-item summary details */ \
    X("SF_XMYBZLFID", gParamXmybzlfid, NumberOrZero, 0, 0) /* surcharge item left out for insured patients under item-level insurance checks */ \
    X("SF_XZXGTBLBCS", gParamXzxgtblbcs, Integer, 0, 0) /* largest number of insured-category changes of one patient (0 = no limit) */ \
    X("SF_YBFYDJSFLJJS", gInsSettleImmediately, Flag, false, Reset) /* on: insured fees are settled at fee entry (no pre-settle button) */ \
    X("SF_YBJSSAZTSBZ", gInsSettleBySpecialDisease, Text, "Y", 0) /* Y: insurance settlement asks for the special disease (not with slip type 9) */ \
    X("SF_YBSFFSGHKSBM", gInsSendRegDeptCode, Trimmed, "N", 0) /* Y: send the registration/doctor department code and doctor id to insurance client */ \
    X("SF_YBSFYXQF", gInsAllowArrears, Flag, false, Reset) /* on: insured patients may owe; allowed arrears reset after settlement */ \
    X("SF_YJJDSFDYPJH", gDepositSlipPrintsReceiptNo, Flag, true, Reset) /* Y: deposit receipts and refund slips show the document number */ \
    X("SF_YJJFXJZFZDXE", gDepositNonCashLimit, Amount, 100, Reset) /* smallest bank-card or transfer deposit and smallest POS sale amount */ \
    X("SF_YJJGHFYDJQDQYBZH", gParamYjjghfydjqdqybzh, Char, "N", 0) /* first char Y: insured deposit-account patients are offered the insurance card read */ \
    X("SF_YJJTKQKYSPZSZ", gParamYjjtkqkyspzsz, Text, "$00FFB9DC", 0) /* window colour of the deposit refund mode (integer colour, e.g. $00FFB9DC) */ \
    X("SF_YJXMYXTS", gParamYjxmyxts, Integer, 7, 0) /* days back shown in medical-tech item maintenance and search (default 7) */ \
    X("SF_ZHBJJE", gParamZhbjje, Amount, 0, 0) /* default warning limit of a patient account (报警金额) */ \
    X("SF_ZHTYJE", gParamZhtyje, Amount, 0, 0) /* default stop limit of a patient account (停用金额) */ \
    X("SF_ZY_FFJJ", gRoundUpToJiao, Flag, false, Reset) /* on: cash due or change is raised to the next jiao instead of rounded */ \
    X("XT_BRBYKFB", gParamXtBrbykfb, Id, 0, Reset) /* fee class of cardless patients who may be found by record number and settled */ \
    X("XT_JEQZ00", gMoneyRoundFormat, MoneyFormat, "0.00", 0) /* money unit: 角 rounds to 0.1 (0.0), otherwise 0.00 */ \
    X("XT_JKTQSJ", gParamXtJktqsj, Text, "5", 0) /* minutes a hand-in cut-off must lie before the server time */ \
    X("XT_SGLRKH", gAllowManualCardNo, Text, "Y", 0) /* Y: card numbers may be typed by hand */ \
    X("XT_TJGHLB", gCheckupRegType, Text, "-1", 0) /* registration class of health check-ups (-1 none) */ \
    X("XT_YBJEQZ", gInsMoneyRoundFormat, MoneyFormat, "0.00", 0) /* insurance money unit: 角 gives 0.0, otherwise 0.00 */ \
    X("YF_CFMXJE_CZFS", gRxAmountRounding, SmallInteger, 0, RoundingMode) /* rounding mode of prescription line amounts (0 half up, 1 up) */ \
    X("YF_CFMXJE_SRWS", gRxAmountDigits, SmallInteger, 2, 0) /* decimal places of prescription line amounts */ \
    X("YF_CFZJE_CZFS", gParamYfCfzjeCzfs, SmallInteger, 0, RoundingMode) /* rounding mode of a self-pay patient's prescription total (0 half up, 1 up) */ \
    X("YF_CFZJE_CZFS_YB", gParamYfCfzjeCzfsYb, SmallInteger, 0, RoundingMode) /* rounding mode of an insured patient's prescription total (0 half up, 1 up) */ \
    X("YF_CFZJE_SRWS", gParamYfCfzjeSrws, SmallInteger, 2, 0) /* decimal places of a self-pay patient's prescription total */ \
    X("YF_CFZJE_SRWS_YB", gParamYfCfzjeSrwsYb, SmallInteger, 2, 0) /* decimal places of an insured patient's prescription total */ \
    X("YJ_XMCXZJTF", gParamYjXmcxzjtf, CharUpper, "N", TrimName) /* Y: a medical-tech item reversal refunds directly (passed as PSFZJTF) */ \
    X("ZY_JSSRTDXXTJBBCFLS", gParamZyJssrtdxxtjbbcfls, Integer, 8, 0) /* columns per page of the split view of the settlement income statistic */ \
    X("ZY_QDDYSFGJNRCDZDHH", gParamZyQddysfgjnrcdzdhh, Upper, "N", 0) /* Y: YN summary list wraps long item code, name and size */ \
    X("MZSF_SFJSTXJKYCX", gParamMzsfSfjstxjkycx, Text, "N", 0) /* Y: at start-up notify the cashier of last night's automatic hand-in */ \
    X("SF_COMMIT_READICK", gParamCommitReadick, Text, "N", 0) /* Y: IC card is read again before saving and must match the patient */ \
    X("SF_CSBSYBFPSFFKCL", gParamCsbsybfpsffkcl, Text, "N", 0) /* Y: invoicing data prefixes item codes of fee class 3 patients with 0 */ \
    X("SF_FPJHJZYHKPTSFXS", gParamFpjhjzyhkptsfxs, Text, "N", 0) /* N: receipt audit hides transfer and bank-card columns on invoice rows */ \
    X("SF_FYJSWSFTSWJSFY", gParamFyjswsftswjsfy, Text, "N", 0) /* after settlement warn of unsettled or unbilled fees: N no, Y all, M special disease */ \
    X("SF_FZFPSFDYFYQZRQ", gParamFzfpsfdyfyqzrq, Text, "N", 0) /* Y or YN: invoice prints the fee-date (from-to) line */ \
    X("SF_GFBRSFKAZFGH", gParamGfbrsfkazfgh, Text, "N", 0) /* Y: card patient's fee class may be changed; over-limit public patient may go on */ \
    X("SF_GHJFYCLXJBRZYXYXJZFFS", gParamGhjfyclxjbrzyxyxjzffs, Text, "N", 0) /* registration payment: Y offers only 现金; N list drops down, 转账/银行卡 swapped */ \
    X("SF_GYZHPDBZ", gParamGyzhpdbz, Text, "N", 0) /* refused public-medical cert/server check: Y warn and go on, N refuse, M ask */ \
    X("SF_LSCLSFXZ", gParamLsclsfxz, Text, "N", 0) /* Y: item picker restricts items by national code and visit (临床 restriction) */ \
    X("SF_MZFPSFXSFYBF", gParamMzfpsfxsfybf, Text, "N", 0) /* Y: invoice prints the non-insured amount line (非医保费) */ \
    X("SF_MZFPSFXSQYXX", gParamMzfpsfxsqyxx, Text, "N", 0) /* Y: invoice prints the pharmacy queue line and marks prescriptions queued */ \
    X("SF_MZFPSFXSTSBZ", gParamMzfpsfxstsbz, Text, "N", 0) /* Y: invoice prints the special-disease line */ \
    X("SF_MZJSSFKYCZTYDW", gParamMzjssfkycztydw, Text, "N", 0) /* Y: settlement refuses special patient kinds (特约单位 check) */ \
    X("SF_MZLSCFSFCSMFH", gParamMzlscfsfcsmfh, Text, "N", 0) /* Y: a loose prescription creates a free registration and is moved to that visit */ \
    X("SF_MZQDSFXSJMJE", gParamMzqdsfxsjmje, Text, "N", 0) /* Y: fee list shows the reduction (减免) amount and self-pay parts */ \
    X("SF_MZRQDSFXSZHYE", gParamMzrqdsfxszhye, Text, "N", 0) /* Y: YN and RASKEN day-list layouts show the deposit-account balance */ \
    X("SF_PJWLYBNSY", gParamPjwlybnsy, Text, "N", 0) /* Y with SF_SFYXCKDQPJH: start-up current-receipt check for overprint receipt books */ \
    X("SF_PYYBSFSFJYYBDY", gParamPyybsfsfjyybdy, Text, "N", 0) /* Y: Panyu employee windows check every line has an insurance item code */ \
    X("SF_RQDZFBLSFTXNJYY", gParamRqdzfblsftxnjyy, Text, "N", 0) /* not N: YN day lists take items with insurance class and self-pay ratio */ \
    X("SF_RQDZZ0_SETUP0", gParamRqdzz0Setup0, Text, "N", 0) /* day-list layout: Y, NY, YN, RASKEN, YNY, FYQD; other values standard layout */ \
    X("SF_SFDYMZBL", gParamSfdymzbl, Text, "N", 0) /* not N: card issue shows the 是否打印病历本 (print record book) box */ \
    X("SF_SFGLGZGHD", gParamSfglgzghd, Text, "N", 0) /* Y: correction and refund modes filter the registration list */ \
    X("SF_SFHANHTSBZBR", gParamSfhanhtsbzbr, Text, "N", 0) /* Y: cardless/rural-coop patients send the insurance invoice item code */ \
    X("SF_SFSYFPXMZMYHJM", gParamSfsyfpxmzmyhjm, Text, "N", 0) /* Y: invoice-item discounts in use; N with SF_SFSYSFXMZMYHJM N: total check on */ \
    X("SF_SFYJXGSJQY", gParamSfyjxgsjqy, Text, "N", 0) /* Y: deposit balance reports use the stored daily balances of SF_YJJYE0 */ \
    X("SF_SFYXCKDQPJH", gParamSfyxckdqpjh, Text, "N", 0) /* Y with SF_PJWLYBNSY: start-up current-receipt check for overprint receipt books */ \
    X("SF_SFYXSFCDLYJXM", gParamSfyxsfcdlyjxm, Text, "N", 0) /* Y: fee window shows the 医技代录 and 医技修改 buttons */ \
    X("SF_SRYSSFXSBYYS", gParamSryssfxsbyys, Text, "N", 0) /* Y: doctor picker lists only doctors of the login department's hospital */ \
    X("SF_XJGHSK", gParamXjghsk, Text, "N", 0) /* Y: a card may be issued together with the registration (补卡) */ \
    X("SF_XMFPQDSFXSZLXM", gParamXmfpqdsfxszlxm, Text, "N", 0) /* not N: Xiamen invoice item list includes treatment items (VW_SF_RQDMX4) */ \
    X("SF_XMFPSFXSYJJZE", gParamXmfpsfxsyjjze, Text, "N", 0) /* Y: with format 1 the invoice data carries the deposit total (预交金总额) */ \
    X("SF_YBDJSLJE", gParamYbdjslje, Text, "N", 0) /* Y: an insured line whose amount differs from price x qty is sent as 1 unit at amount */ \
    X("SF_YBFYDJSFZDBSDJF", gParamYbfydjsfzdbsdjf, Text, "N", 0) /* Y: fee class 3 herbal prescriptions get no decoction fee (ZYDJS0 set 0) */ \
    X("SF_YBGRZHZWYXQFJE", gParamYbgrzhzwyxqfje, Text, "N", 0) /* Y: insurance personal-account balance counts as allowed arrears in fee entry */ \
    X("SF_YBZGTJHSFYZMTJJK", gParamYbzgtjhsfyzmtjjk, Text, "N", 0) /* Y: a registration of class 体检号 is sent to insurance as a check-up */ \
    X("SF_YHKLB", gParamYhklb, Text, "N", 0) /* bank-card classes: N from BM_YHKDM0, other values 信用卡 and 医保卡 */ \
    X("XT_XYCYTCF", gParamXtXycytcf, Text, "N", 0) /* Y: western and patent prescriptions may take drugs of classes 0, 1 and 3 */ \
    X("YJ_XMZJYSWSSKS", gParamYjXmzjyswssks, Text, "N", 0) /* Y: free doctor choice for medical-tech items needs the department first */ \
    X("SF_BBTJSFJQZDS", gParamBbtjsfjqzds, Trimmed, "N", 0) /* N: income report also reads item columns 141-240; other values skip them */ \
    X("SF_BJJESFBKKQFJE", gParamBjjesfbkkqfje, Trimmed, "N", TrimName) /* Y: allowed arrears are not counted in the balance check of fee entry */ \
    X("SF_BRCFQDSFXSTXM", gParamBrcfqdsfxstxm, Trimmed, "N", 0) /* Y: prescription list prints the registration-number barcode */ \
    X("SF_BRGHDJDKYJJ", gParamBrghdjdkyjj, Trimmed, "N", 0) /* Y: card patients always pay registration from the deposit account */ \
    X("SF_BRJKSFYXXDZ", gParamBrjksfyxxdz, Trimmed, "N", Reset) /* card issue required fields: Y full address, YN also phone, YNN occupation, long address */ \
    X("SF_DYQBFP", gParamDyqbfp, Trimmed, "N", Reset) /* not N: invoices of fee classes other than 1 and 3 print the self-pay part as total */ \
    X("SF_FPDYXS", gParamFpdyxs, Trimmed, "N", TrimName) /* Y, YM or M: invoice prints settle-kind and insurance-category lines */ \
    X("SF_FPSFXSDYRQ", gParamFpsfxsdyrq, Trimmed, "N", 0) /* Y: invoice prints the print date and time */ \
    X("SF_FYDJSSFBSYFYGH", gParamFydjssfbsyfygh, Trimmed, "N", 0) /* Y: registrations with documents are drawn purple in Panyu search lists */ \
    X("SF_ICKSFCYJS", gParamIcksfcyjs, Trimmed, "N", 0) /* Y: card-fee item counts in settlement amounts; N it is left out */ \
    X("SF_JKDJSFZDJS", gParamJkdjsfzdjs, Trimmed, "N", 0) /* Y: hand-in first runs the daily automatic settlement of non-insured patients */ \
    X("SF_JKRBBSFXSGHF", gParamJkrbbsfxsghf, Trimmed, "N", 0) /* Y: hand-in format 0 preview shows registration cash refunds in own column */ \
    X("SF_JKRQSFGBCXGJKRQ", gParamJkrqsfgbcxgjkrq, Trimmed, "N", 0) /* Y: opening the hand-in window after hand-over time presets tomorrow's date */ \
    X("SF_KP_ICKFSFDDLC", gParamKpIckfsfddlc, Trimmed, "N", 0) /* Y: invoicing data computes the card fee and takes it off the non-insured amount */ \
    X("SF_LRSFXMSFABHPX", gParamLrsfxmsfabhpx, Trimmed, "N", 0) /* Y: item picker sorts items by code (BH0000) */ \
    X("SF_MZRQDSFXSJFJE", gParamMzrqdsfxsjfje, Trimmed, "N", 0) /* Y: YN day-list summary shows the patient's cash payments */ \
    X("SF_MZRSRBBSFXSJZKYJ", gParamMzrsrbbsfxsjzkyj, Trimmed, "N", 0) /* Y: outpatient income report shows the visit-card deposit (就诊卡押金) block */ \
    X("SF_MZSFYSZJHM", gParamMzsfyszjhm, Trimmed, "N", 0) /* Y: insurance line data sends the doctor's certificate number instead of name */ \
    X("SF_PJJHPJSFYZSFPQF", gParamPjjhpjsfyzsfpqf, Trimmed, "N", 0) /* Y: a reprinted deposit slip carries the audit mark 稽核 */ \
    X("SF_PYJMYBSFSFJYYBDY", gParamPyjmybsfsfjyybdy, Trimmed, "N", 0) /* Y: Panyu resident windows check every line has an insurance item code */ \
    X("SF_SFDYGEDZBB", gParamSfdygedzbb, Trimmed, "N", 0) /* Y: hand-in format 6 also prints the city public-medical cost list */ \
    X("SF_SFKYQZTKCZ", gParamSfkyqztkcz, Trimmed, "N", 0) /* pending orders at clearing/card return: N refuse, Y ask, M block uncorrected then ask */ \
    X("SF_SFYJSGNZDQY", gParamSfyjsgnzdqy, Trimmed, "N", 0) /* Y: insured patient without pre-settlement goes to insurance registration and swipe */ \
    X("SF_SSWUTSCL", gParamSswutscl, Trimmed, "N", 0) /* Y: cash rows carry one decimal and change is rounded to 0.1 yuan */ \
    X("SF_TJPJDYSFTSXS", gParamTjpjdysftsxs, Trimmed, "N", 0) /* Y: check-up settlements print and send as one summary item line */ \
    X("SF_TSBRFYDJ", gParamTsbrfydj, Trimmed, "N", 0) /* Y: fee window uses a name look-up and generates a temporary record number */ \
    X("SF_XMYBFYDJSFKXZHLX", gParamXmybfydjsfkxzhlx, Trimmed, "N", 0) /* N: under item-level insurance, insured patients' account class is fixed to 0 */ \
    X("SF_XNHBRBXSYBZHJE", gParamXnhbrbxsybzhje, Trimmed, "N", 0) /* Y: print insurance balance only when patient's card no differs from ins. id */ \
    X("SF_YBBRCYJSSFBCWJ", gParamYbbrcyjssfbcwj, Trimmed, "N", 0) /* Y: keep a copy of each insurance request in the exchange log folder */ \
    X("SF_YBJSRBBZJYS", gParamYbjsrbbzjys, Trimmed, "N", 0) /* insurance settlement report: Y by visiting doctor and settle date, M settlement list */ \
    X("SF_YJJCLCESFAZFJS", gParamYjjclcesfazfjs, Trimmed, "N", 0) /* deposit shortfall: not N from self-paid Rx and tech sums, N from shown amounts */ \
    X("SF_YJJFPSFSYXGS", gParamYjjfpsfsyxgs, Trimmed, "N", 0) /* Y: deposit receipts print from report file 门诊预缴金格式.fr3 */ \
    X("SF_YJJPJ0", gParamYjjpj0, Trimmed, "N", Reset) /* N: deposit debits use receipt book type 2; other values type 7 */ \
    X("SF_YJJTKJESFXSFS", gParamYjjtkjesfxsfs, Trimmed, "N", 0) /* Y: deposit refund slips show the refunded amount with a minus sign */ \
    X("SF_YJJYEQKBSTFK", gParamYjjyeqkbstfk, Trimmed, "N", 0) /* Y: per-cashier deposit balance report counts receipts and refunds apart */ \
    X("SF_YJJ_ZYJTDZWKSFTS", gParamYjjZyjtdzwksfts, Trimmed, "N", 0) /* Y: deposit window warns when occupation or home address is empty */ \
    X("SF_ZGFBJLKKHXZ", gParamZgfbjlkkhxz, Trimmed, "N", 0) /* Y: staff (职工) fee class requires a card number starting with 888 */ \
    X("SF_ZZSRSFNYXJTC", gParamZzsrsfnyxjtc, Trimmed, "N", 0) /* Y: a cash deposit refund may not exceed cash balance minus transfer balance and stop */ \
    X("SST_ZZJSFY", gParamSstZzjsfy, Trimmed, "N", 0) /* comma list of self-service terminal operators; N, 0 or empty: no unprinted check */ \
    X("ZY_PJLYXYLYQR", gParamZyPjlyxylyqr, Trimmed, "N", 0) /* Y: issuing a receipt book needs the cashier's password confirmation */ \
    X("ZY_XNHFZXMC", gParamZyXnhfzxmc, Trimmed, "N", 0) /* Y: rural-coop sub-centre name is looked up and used as insurance centre name */ \
    X("ZY_YBFPBH", gParamZyYbfpbh, Trimmed, "N", Reset) /* Y: insurance data sends the invoice item code instead of its name */ \
    X("SF_CJFY", gParamCjfy, Text, "Y", 0) /* Y: doctor workload statistic shows the average-fee (次均费用) columns */ \
    X("SF_GHDSFTD", gParamGhdsftd, Text, "Y", 0) /* Y: registration slip preview is set to overprint (套打) */ \
    X("SF_GRZFSFBHSB", gParamGrzfsfbhsb, Text, "Y", 0) /* Y: personal-account pay includes social account; other: commercial parts subtracted */ \
    X("SF_JHFPSFTD", gParamJhfpsftd, Text, "Y", 0) /* Y: invoices with a NO: serial preview as overprint (套打) */ \
    X("SF_KP_CXZRSFZFYFP", gParamKpCxzrsfzfyfp, Text, "Y", 0) /* N: voids are not sent to the outside invoicing system */ \
    X("SF_MZFPSFDYYJJYE", gParamMzfpsfdyyjjye, Text, "Y", 0) /* Y: invoice prints the deposit-account balance line */ \
    X("SF_PARAMS_GHYXTS", gParamParamsGhyxts, Text, "Y", 0) /* not N: registration searches use fixed GHYXTS days; N each registration's own days */ \
    X("SF_PRINTSCALE", gParamPrintscale, Text, "Y", 0) /* Y: printed grid columns are scaled to fill the page width */ \
    X("SF_SFXYBFSJMJE", gParamSfxybfsjmje, Text, "Y", 0) /* Y: public-medical reduction shown apart; N deducted from line amounts and total */ \
    X("SF_TSBZ_SFMRSCJZTSBZ", gParamTsbzSfmrscjztsbz, Text, "Y", 0) /* Y: special disease picker preselects the patient's latest recorded disease */ \
    X("SF_YBGHFJF", gParamYbghfjf, Text, "Y", 0) /* Y: insured registrations print slip and invoice; else name marked (医保) */ \
    X("XT_YBFSJK", gParamXtYbfsjk, Text, "Y", 0) /* Y: insured registration offered; cash registration of insured card patients refused */ \
    X("SF_CKBRSYGHD", gParamCkbrsyghd, Trimmed, "Y", Reset) /* Y: card-page registrations print a registration slip */ \
    X("SF_FYJSFPDYLX", gParamFyjsfpdylx, Trimmed, "Y", 0) /* after settlement: M charge certificate, N print nothing, other invoices */ \
    X("SF_GHCZSBBGBF", gParamGhczsbbgbf, Trimmed, "Y", 0) /* Y: record-book fee is charged by default on a first visit */ \
    X("SF_GHSSFSBLDGGH", gParamGhssfsbldggh, Trimmed, "Y", Reset) /* N: registration hides the count and the record-book box */ \
    X("SF_JKDSFTD", gParamJkdsftd, Trimmed, "Y", 0) /* Y: hand-in sheet preview is set to overprint (套打) */ \
    X("SF_JYJJSFTSJFCG", gParamJyjjsftsjfcg, Trimmed, "Y", 0) /* Y: deposit success message and change dialog; N confirm cash before booking */ \
    X("SF_MZFPPDSFXYBR", gParamMzfppdsfxybr, Trimmed, "Y", 0) /* Y: only the operator who issued an invoice may reprint it */ \
    X("SF_MZQDSFXSZFJE", gParamMzqdsfxszfje, Trimmed, "Y", 0) /* N: new fee list hides the self-pay amount */ \
    X("SF_MZQDXJSFXSZDYH", gParamMzqdxjsfxszdyh, Trimmed, "Y", 0) /* Y: prescription list uses the standard preview layout; other the TOLU layout */ \
    X("SF_SFXMCGSXSFCF", gParamSfxmcgsxsfcf, Trimmed, "Y", Reset) /* Y: insured item priced over its ceiling is split into covered and excess rows */ \
    X("SF_SFXMJKYL", gParamSfxmjkyl, Trimmed, "Y", 0) /* N: hides the hand-in preview button */ \
    X("SF_YBBRTSBZSFXSYJXM", gParamYbbrtsbzsfxsyjxm, Trimmed, "Y", 0) /* Y: insured special-disease patients get pending medical-tech orders added */ \
    X("SF_YJJDSFTD", gParamYjjdsftd, Trimmed, "Y", 0) /* Y: deposit receipt preview is set to overprint (套打) */ \
    X("SF_YJJTKDSFTD", gParamYjjtkdsftd, Trimmed, "Y", 0) /* Y: deposit refund slip preview is set to overprint (套打) */ \
    X("SF_FPGS00", gParamFpgs00, Text, "0", 0) /* invoice form: 0 standard, 1 alternative, FR3 template; other nothing printed */ \
    X("SF_FZFPDYPJXHLX", gParamFzfpdypjxhlx, Text, "0", 0) /* 1: invoice serial label shows the invoice number instead of the serial */ \
    X("SF_HFLJCYBJSDZDY", gParamHfljcybjsdzdy, Text, "0", 0) /* print template id of the Panyu employees' settlement slip */ \
    X("SF_PJGDZS", gParamPjgdzs, Text, "0", 0) /* receipts per book when the receipt type gives none */ \
    X("YF_ZYFJF_YPNM00", gParamYfZyfjfYpnm00, Text, "0", 0) /* drug id of the herbal surcharge item; 0 none, surcharge box hidden */ \
    X("SF_CKBRABLHJS", gParamCkbrablhjs, Trimmed, "0", 0) /* comma list of fee classes that may be found by record number and settled; 0 none */ \
    X("SF_FYJSMR0", gParamFyjsmr0, Trimmed, "0", 0) /* default settlement kind: 0 settle, 1 settle-and-clear, 2 card return */ \
    X("SF_PYMTJSDZDY", gParamPymtjsdzdy, Trimmed, "0", 0) /* print template id of the Panyu special-outpatient settlement slip */ \
    X("SF_SFYJS0_BZ0000", gParamSfyjs0Bz0000, Trimmed, "0", 0) /* 1: hand-in window's cashier is fixed to the operator */ \
    X("SF_TSBRFYDJXMWH", gParamTsbrfydjxmwh, Trimmed, "0", 0) /* not 0: special-patient fee entry offers only this charge item id */ \
    X("SF_YBBRXB", gParamYbbrxb, Trimmed, "0", 0) /* insurance reply's sex code meaning male */ \
    X("SF_YJJDGS0", gParamYjjdgs0, Trimmed, "0", 0) /* deposit slip layout code (also receipt and refund layouts) */ \
    X("SF_DYBRXX_TOPLEFT", gParamDybrxxTopleft, Trimmed, "", 0) /* record cover label margins "top,left" in mm (empty: 10,10) */ \
    X("SF_TYJJDLEFTTOP", gParamTyjjdlefttop, Trimmed, "", 0) /* page adjustment of deposit refund slips and bank refund notice (top,left,width,length) */ \
    X("SF_YJJDLEFTTOP", gParamYjjdlefttop, Trimmed, "", 0) /* page adjustment of deposit receipt layouts: top,left,width,length in mm */ \
    X("TJ_ZEJMXMID", gParamTjZejmxmid, Trimmed, "", 0) /* check-up reduction item id: may be negative; left out of the check-up list line */ \
    X("SF_BRNLSFXSDY", gParamBrnlsfxsdy, FlagAsStored, false, Reset) /* Y: age is entered in years, months and days; else years only */ \
    X("SF_GHCKNLDYS", gParamGhcknldys, Flag, false, 0) /* Y: Enter in the age field goes to the doctor; else to the document number */ \
    X("SF_GHFTC", gParamGhftc, Flag, false, 0) /* Y: doctor workload statistic shows the commission (提成) column */ \
    X("SF_NEWFPGS", gParamNewfpgs, Flag, false, Reset) /* Y: new invoice format in use; decides how an empty NEWFPGS is read */ \
    X("SF_NLXDYSBSFXTLXR", gParamNlxdysbsfxtlxr, Flag, false, 0) /* Y: a child (14 or younger) needs a contact person at card issue */ \
    X("SF_PTBRSFAGHHJS", gParamPtbrsfaghhjs, FlagAsStored, false, 0) /* Y: ordinary fee class 1 patients choose a registration to settle by */ \
    X("SF_SFPDYB_CF0000", gParamSfpdybCf0000, Flag, false, Reset) /* Y: insured settlement refused while last invoice has undispensed prescriptions */ \
    X("SF_SFQYAKYYGH", gParamSfqyakyygh, Flag, false, 0) /* on: web appointments (网上预约) in use for registration */ \
    X("SF_SFXMYBJK", gParamSfxmybjk, Flag, false, 0) /* on: item-level insurance checks in use (limits, keys, surcharge left out) */ \
    X("SF_XJJSSFDYZHYE", gParamXjjssfdyzhye, Flag, false, Reset) /* Y: cash settlements of fee class 3 still print the deposit balance */ \
    X("SF_YBBNCZSSFZXJJZ", gParamYbbnczssfzxjjz, FlagAsStored, false, Reset) /* Y: when insurance cannot swipe, ask to settle the insured bill as self-pay */ \
    X("SF_YBBRJSSFTSDTJSFY", gParamYbbrjssftsdtjsfy, Flag, false, Reset) /* Y: insured settlement notes the patient's amount already settled today */ \
    X("SF_YBJSSFYXQZHTK", gParamYbjssfyxqzhtk, FlagAsStored, false, Reset) /* Y: insured settlement enables settle-and-clear and card return */ \
    X("SF_YJJGHZXJ", gParamYjjghzxj, Flag, false, Reset) /* Y: registration fee of fee class 3 deposit patients is charged in cash */ \
    X("SF_ZY_SFZDXS", gParamZySfzdxs, FlagAsStored, false, Reset) /* Y: deposit window shows the patient's pending (unbilled) charges automatically */ \
    X("SF_FYBXMSFSYYBBH", gParamFybxmsfsyybbh, Flag, true, Reset) /* on: excess row of a ceiling-split item uses the insurance item code */ \
    X("SF_GHCKSFTSZFCK", gParamGhcksftszfck, Flag, true, 0) /* on: payment dialog follows a cash registration */ \
    X("SF_GHSYSXMSFYXWK", gParamGhsysxmsfyxwk, FlagAsStored, true, Reset) /* on: registration doctor may be left empty; department from number table editable */ \
    X("SF_SFSYYBYKT", gParamSfsyybykt, Flag, true, Reset) /* on: insurance card is the visit card; no insert-card prompts */ \
    X("SF_SFSYYGKJ", gParamSfsyygkj, Flag, true, Reset) /* on: prompts to insert the card into the reader (unless SF_SFSYYBYKT) */ \
    X("SF_YSXDHGHKSSFYXXG", gParamYsxdhghkssfyxxg, FlagAsStored, true, Reset) /* on: the department taken from a number table stays editable */ \
    X("SF_FYDJXZCFD", gParamFydjxzcfd, FlagAnyCase, false, 0) /* Y: unbilled prescriptions are not imported; 添加处方单 turns red instead */ \
    X("SF_SFTSWF", gParamSftswf, FlagAnyCase, false, Reset) /* Y: clearing/settlement warns of pending prescriptions and orders */ \
    X("SF_SFYDDYJ", gParamSfyddyj, FlagAnyCase, false, Reset) /* Y: switch default printer to invoice printer for report-file receipts */ \
    X("SF_TYJJDYYE", gParamTyjjdyye, FlagAnyCase, false, Reset) /* Y: deposit refund prefills the full balance (cash plus transfer) */ \
    X("SF_ZFJSSFYXQZHTK", gParamZfjssfyxqzhtk, FlagAnyCase, false, 0) /* Y: self-pay settlement enables card return (退卡) */ \
    X("SFYBZHYE", gParamSfybzhye, FlagAnyCase, true, Reset) /* not Y: insured card swipe (门诊挂号_刷卡) is requested before loading */ \
    X("SF_MZJSTSNY", gParamMzjstsny, FlagAnyCase, true, Reset) /* Y: settlement asks whether to settle only today's fees */ \
    X("SF_YXSYDZQB", gAllowEWallet, Trimmed, "N", CacheEarly) /* Y: the electronic wallet may be used */ \
    X("SF_DZQBSFZYJJ", gParamDzqbsfzyjj, Trimmed, "Y", CacheEarly) /* N: electronic wallet (kind 18) not offered for deposit payment */ \
    X("SF_SFTSJZSX", gParamSftsjzsx, Trimmed, "", CacheEarly) /* comma list of fee classes that get the account ceiling reminder; empty off */ \
    X("SF_YBYJSQYLX", gPreSettleExcludedKinds, Trimmed, "-1", Cache) /* comma list of SFXNH0 kinds not offered insurance pre-settlement; -1 none */ \
    X("SF_SFQYLXCXJK", gUseItemQueryInterface, Trimmed, "N", Cache) /* Y: fee window offers the item query interface */ \
    X("SF_FYDJTSBZZD", gParamFydjtsbzzd, Trimmed, "N", Cache) /* M: no disease input box for a visit; Y: a click toggles an entry */ \
    X("SF_SFFYGZTS", gParamSffygzts, Trimmed, "N", Cache) /* M: settlement offers fees awaiting correction for correction */ \
    X("SF_WZXYJSFYJJTK", gParamWzxyjsfyjjtk, Trimmed, "N", Cache) /* deposit refund with today's unexecuted tech orders: Y refuse, M ask */ \
    X("SF_FYDJTSZZJFP", gParamFydjtszzjfp, Trimmed, "N", Cache) /* Y: fee search dialog checks for unprinted self-service invoices */ \
    X("ZY_SFBKGFBR", gParamZySfbkgfbr, Trimmed, "-1", Cache) /* not -1: report shows and ticks 不包括公费病人信息; -1 hides it */ \
    X("SF_BRXXDHHMDY8WKZ", gPhoneNumberCheck, Upper, "N", Cache) /* M or W: check phone numbers longer than 8 digits */ \
    X("SF_SFYXJSHBGS", gParamSfyxjshbgs, Upper, "N", Cache) /* Y: hand-in report shows the 实交现金 formula check box, ticked */ \
    X("SF_SFYXJEWLJS", gParamSfyxjewljs, Upper, "N", Cache) /* Y: a settlement with total 0 issues no invoice or e-bill */ \
    X("SF_SFQYSYJK", gMaternityInsMode, Upper, "0", Cache) /* maternity insurance: 0 never, 1 all insured, 2 non-rural, 3 rural, 4-5 by class */ \
    X("SF_MZFPXZYYIDWH", gParamMzfpxzyyidwh, Trimmed, "970641", Cache) /* site ids choosing the invoice template by button; others 省财政厅门诊发票.fr3 */ \
    X("SF_ZDJKYXSDJK", gParamZdjkyxsdjk, Upper, "Y", Cache) /* N: manual hand-in refused past auto hand-in time while payments are open */ \
    X("SF_SFQYDBZJK", gSingleDiseaseKeysMode, Upper, "N", Cache) /* disease keys by class: N no, Y all insured, M non-rural-coop, Q rural-coop */ \
    X("SF_MZTSBZGXBM", gParamMztsbzgxbm, Trimmed, "0", Cache) /* comma list of special-disease codes offered together; 0 off */ \
    X("SF_SFKQPJXT", gUseEvaluationSystem, Upper, "N", Cache) /* Y: the patient evaluation system is on */ \
    X("SF_SFQYXPJJK", gUseNewBillInterface, Upper, "N", Cache) /* electronic-bill service switch (Y or M in use) */ \
    X("SF_SFXSSMKJK", gParamSfxssmkjk, Upper, "N", Cache) /* not N: card registration menu uses 市民卡 window; N 厦门健康卡 */


// The operator's own settings of XT_YHCS00 (keys compared with case); the three printers that
// Login.INI also names live with the start-up files and are matched beside these.
// X(key, value, kind, default, quirks); OnlyWhenBlank: stored only while the value is blank.
#define HIS_OPERATOR_SETTINGS(X) \
    X("HZSRF0", gImeName, Trimmed, "", 0) /* Chinese input method the operator chose for name and address edits */ \
    X("FZSRF0", gLookupMethodName, Trimmed, "", 0) /* field the look-up edit searches: 编码, 名称, 拼音码 or 五笔码 */ \
    X("MZFP00", gPrintInvoiceDirect, Trimmed, "", 0) /* invoices: N preview first, other values print directly */ \
    X("MZGHD0", gPrintRegSlipDirect, Trimmed, "", 0) /* registration slips: N preview first; other print; Y batch to port */ \
    X("MZYJJD", gPrintDepositSlipDirect, Trimmed, "", 0) /* deposit receipts: N preview first, other values print directly */ \
    X("MZRQD0", gPrintDailyListDirect, Trimmed, "", 0) /* hand-in sheet and day list: N preview first, other values print directly */ \
    X("SF_MZBLDY", gPrintMedicalRecordDirect, Trimmed, "N", 0) /* medical-record page: N preview first, other values print directly */ \
    X("XSTBAR", gShowToolbar, Trimmed, "", 0) /* Y: show the main window's tool bar */ \
    X("RTNRUM", gLookupRecordCount, Integer, 10, 0) /* number of rows a look-up edit returns */ \
    X("IPTDRT", gLookupMatchMode, Trimmed, "", 0) /* look-up matching: Y prefix, N anywhere, X characters in order */ \
    X("NEWFPGS", gUseNewInvoiceFormat, Trimmed, "", Reset) /* Y: this workstation prints on the new invoice paper format */ \
    X("SF_QYKPXT", gUseInvoicingSystem, Trimmed, "N", Reset) /* Y with SF_SFQYCZPJKPJK: use the outside invoicing system */ \
    X("SF_USER_PageWidth", gUserPageWidth, Text, "", 0) /* operator's list paper width in mm (empty: default width) */ \
    X("SF_USER_PageHeigh", gUserPageHeight, Text, "", 0) /* operator's list paper height in mm (empty: default height) */ \
    X("SF_USER_PageDirect", gUserPageOrientation, Text, "", 0) /* operator's list paper orientation: 0 portrait, other landscape */ \
    X("SF_YBPrinterM", gInsurancePrinter, Text, "", OnlyWhenBlank) /* printer used for insurance documents */ \
    X("SF_SFDYJSD", gPrintSettlementMode, Trimmed, "N", 0) /* after a settlement: N print invoice, Y settlement statement, M neither */ \
    X("MZJSD0", gPrintStatementDirect, Trimmed, "N", 0) /* settlement statement: N preview first, Y print directly */ \
    X("SF_SFDYYJJTK", gPrintDepositRefundSlip, Trimmed, "Y", 0) /* Y: settlement prints refund slips for the deposit it pays back */ \
    X("SF_SFDYJSD_TK", gRefundPrintStatement, Trimmed, "N", 0) /* after a refund: N print the invoices, other values the settlement statement */
