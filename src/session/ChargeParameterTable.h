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
    X("IC_SFDM", gCardFeeItemId, Id, 0, Reset) /* charge item id of the card fee (its price is read at load); 0 = none, as is a fraction */ \
    X("MZSF_SFTSDYZSFP", gAskPrintPaperInvoice, Text, "N", 0) /* Y: ask before printing the paper invoice */ \
    X("SF_BLHSFZDSC", gAutoRecordNo, Text, "N", 0) /* Y: a blank medical-record number gets a generated one */ \
    X("SF_DYYBFP", gPrintInsuranceInvoice, Trimmed, "1", 0) /* insured invoices: 1 HIS prints all, 2 only rural-coop patients, other none */ \
    X("SF_EJBBCFHS", gSubReportSplitRows, Integer, 25, Reset) /* rows per page when a secondary report is split for printing */ \
    X("SF_EJBBCFLS", gSubReportSplitColumns, Integer, 0, Reset) /* columns per page when a secondary report is split for printing */ \
    X("SF_EJBBSFCF", gSubReportSplit, Text, "N", Reset) /* Y: secondary reports are split into pages (split print) */ \
    X("SF_FPHeigh", gInvoicePageHeight, Number, 97.1, 0) /* invoice paper height in mm */ \
    X("SF_FPLEFT", gInvoiceLeftMargin, Number, 10, Reset) /* invoice left offset in mm */ \
    X("SF_FPLXBZ0", gInvoiceTypeFlag, Text, "0", 0) /* invoice region format: 1 Xiamen, 2 Guangzhou (also regional card window), other standard */ \
    X("SF_FPTOP", gInvoiceTopMargin, Number, 10, Reset) /* invoice top offset in mm */ \
    X("SF_FPWidth", gInvoicePageWidth, Number, 179, 0) /* invoice paper width in mm */ \
    X("SF_GHD000_PRINT0", gRegSlipPrintMode, Trimmed, "0", 0) /* registration slip: 0 direct printing allowed; other: no slip, hint window, size locked */ \
    X("SF_GHDLX0", gRegSlipType, Trimmed, "", Reset|HospitalDefault) /* registration slip layout/site mode (default hospital id); 9: server checks, no disease ask */ \
    X("SF_JSJZTKFPSFXSQZQYJJYE", gShowDepositBalanceOnInvoice, Text, "N", 0) /* Y: settle-and-return invoices show the deposit balance before clearing; N prints 0 */ \
    X("SF_JZBRDTFPXZZS", gCreditDailyInvoiceLimit, Number, 0, Reset) /* above 0: invoices per day allowed for an account (credit) patient */ \
    X("SF_KP_FPZRDYMS", gKpTransferPrintMode, Integer, 1, Reset) /* print mode sent with each invoice transferred to the outside invoicing system */ \
    X("SF_KP_MZFPDYPLBH", gKpInvoiceTypeCode, Text, "", Reset) /* receipt type code of outpatient invoices in the outside invoicing system */ \
    X("SF_MZBLH0", gPrintMedicalRecordPage, Trimmed, "", 0) /* 1: print the medical-record first page for a new patient */ \
    X("SF_MZBLSYGS", gMedicalRecordPageFormat, Text, "0", 0) /* record first page format: 1 overprint, 2 fr3 template, other plain cover */ \
    X("SF_MZJSSFXSBFSYB", gShowPartialInsurance, Trimmed, "N", 0) /* Y: settlement shows 不发送医保 box; refund opens insured patients without ins. reg no */ \
    X("SF_MZSFJJBSJ", gCashierHandoverTime, Trimmed, "", Reset|TimeDefault) /* cashier hand-over time of day (default: load time); presets hand-in cut-off */ \
    X("SF_MZYJJXZ", gDepositLimitAmount, Amount, 0, Reset) /* above 0: largest outpatient deposit that may be paid in at once */ \
    X("SF_NEWFPHeigh", gParamNewfpheigh, Number, 106.1, 0) /* paper height of the new invoice format in mm */ \
    X("SF_NEWFPWidth", gParamNewfpwidth, Number, 194, 0) /* paper width of the new invoice format in mm */ \
    X("SF_PJDKDY", gPrintReceiptToPort, Trimmed, "N", 0) /* Y: slips and receipts print as text to the printer port; N: layouts on the printer */ \
    X("SF_PJHSC0", gAutoReceiptNo, Trimmed, "", 0) /* 1: receipt and invoice numbers come from the operator's receipt books automatically */ \
    X("SF_PageHeigh", gDefaultPageHeight, Number, 270, 0) /* list page height used when the operator has no own page height */ \
    X("SF_PageWidth", gDefaultPageWidth, Number, 210, 0) /* list page width used when the operator has no own page width */ \
    X("SF_SFCFFP", gSplitInvoices, Trimmed, "N", Reset) /* Y: settlement invoices may be split; billed and self-pay parts from invoice items */ \
    X("SF_SFCYSSWR", gUseRoundHalfUp, Trimmed, "N", 0) /* Y: money rounded half up (with SF_ZY_FFJJ, amount due raised to whole jiao) */ \
    X("SF_SFDYQD", gPrintItemList, Trimmed, "N", Reset) /* Y: print/offer the fee (prescription) list after the invoice */ \
    X("SF_SFQYDZQB", gUseEWallet, Trimmed, "0", 0) /* 1: electronic wallet in use (wallet button and balance) */ \
    X("SF_SFQYPOSJK", gUsePos, Trimmed, "N", 0) /* Y: bank POS interface in use */ \
    X("SF_SFQYXFP_GZ", gUseNewRegionalInvoice, Trimmed, "N", 0) /* Y: with format 2, the new Guangzhou template invoice is printed */ \
    X("SF_SFSYICK", gUseIcCard, Text, "N", 0) /* Y: IC cards are in use */ \
    X("SF_SFSYJZK", gUseVisitCard, Text, "Y", 0) /* Y: search windows open on the card page and read the card at once */ \
    X("SF_SFSYSFXMZMYHJM", gUseItemDiscounts, Trimmed, "N", 0) /* Y: charge-item discounts/reductions in use (shown beside total); N turns total check on */ \
    X("SF_SFYXTZZJE", gAllowTotalAdjust, FlagAsStored, true, Reset) /* on: clearing/card return and transfer refunds allowed with a transfer balance */ \
    X("SF_TJJSSJ", gStatEndTime, Text, "17:00:00", 0) /* default end time of statistics and list periods */ \
    X("SF_TJKSSJ", gStatStartTime, Text, "08:00:00", 0) /* default start time of statistics and list periods */ \
    X("SF_XEXMHZMXBZDY", gQuotaItemReportTemplate, Text, "0", 0) /* print template id of the quota-item summary details */ \
    X("SF_YJJFXJZFZDXE", gDepositNonCashLimit, Amount, 100, Reset) /* smallest bank-card or transfer deposit and smallest POS sale amount */ \
    X("SF_ZHBJJE", gParamZhbjje, Amount, 0, 0) /* default warning limit of a patient account (报警金额) */ \
    X("SF_ZHTYJE", gParamZhtyje, Amount, 0, 0) /* default stop limit of a patient account (停用金额) */ \
    X("SF_ZY_FFJJ", gRoundUpToJiao, Flag, false, Reset) /* on: cash due or change is raised to the next jiao instead of rounded */ \
    X("XT_BRBYKFB", gParamXtBrbykfb, Id, 0, Reset) /* fee class of cardless patients who may be found by record number and settled */ \
    X("XT_JEQZ00", gMoneyRoundFormat, MoneyFormat, "0.00", 0) /* money unit: 角 rounds to 0.1 (0.0), otherwise 0.00 */ \
    X("XT_SGLRKH", gAllowManualCardNo, Text, "Y", 0) /* Y: card numbers may be typed by hand */ \
    X("XT_TJGHLB", gCheckupRegType, Text, "-1", 0) /* registration class of health check-ups (-1 none) */ \
    X("YF_CFMXJE_CZFS", gRxAmountRounding, SmallInteger, 0, RoundingMode) /* rounding mode of prescription line amounts (0 half up, 1 up) */ \
    X("YF_CFMXJE_SRWS", gRxAmountDigits, SmallInteger, 2, 0) /* decimal places of prescription line amounts */ \
    X("SF_GYZHPDBZ", gParamGyzhpdbz, Text, "N", 0) /* refused public-medical cert/server check: Y warn and go on, N refuse, M ask */ \
    X("SF_MZFPSFXSQYXX", gParamMzfpsfxsqyxx, Text, "N", 0) /* Y: invoice prints the pharmacy queue line and marks prescriptions queued */ \
    X("SF_SFHANHTSBZBR", gParamSfhanhtsbzbr, Text, "N", 0) /* Y: cardless/rural-coop patients send the insurance invoice item code */ \
    X("SF_YBZGTJHSFYZMTJJK", gParamYbzgtjhsfyzmtjjk, Text, "N", 0) /* Y: a registration of class 体检号 is sent to insurance as a check-up */ \
    X("SF_PJJHPJSFYZSFPQF", gParamPjjhpjsfyzsfpqf, Trimmed, "N", 0) /* Y: a reprinted deposit slip carries the audit mark 稽核 */ \
    X("SF_SSWUTSCL", gParamSswutscl, Trimmed, "N", 0) /* Y: cash rows carry one decimal and change is rounded to 0.1 yuan */ \
    X("SF_YBBRCYJSSFBCWJ", gParamYbbrcyjssfbcwj, Trimmed, "N", 0) /* Y: keep a copy of each insurance request in the exchange log folder */ \
    X("SF_YJJPJ0", gParamYjjpj0, Trimmed, "N", Reset) /* N: deposit debits use receipt book type 2; other values type 7 */ \
    X("SF_GRZFSFBHSB", gParamGrzfsfbhsb, Text, "Y", 0) /* Y: personal-account pay includes social account; other: commercial parts subtracted */ \
    X("SF_JHFPSFTD", gParamJhfpsftd, Text, "Y", 0) /* Y: invoices with a NO: serial preview as overprint (套打) */ \
    X("SF_PRINTSCALE", gParamPrintscale, Text, "Y", 0) /* Y: printed grid columns are scaled to fill the page width */ \
    X("SF_SFXYBFSJMJE", gParamSfxybfsjmje, Text, "Y", 0) /* Y: public-medical reduction shown apart; N deducted from line amounts and total */ \
    X("XT_YBFSJK", gParamXtYbfsjk, Text, "Y", 0) /* Y: insured registration offered; cash registration of insured card patients refused */ \
    X("SF_CKBRABLHJS", gParamCkbrablhjs, Trimmed, "0", 0) /* comma list of fee classes that may be found by record number and settled; 0 none */ \
    X("SF_YBBRXB", gParamYbbrxb, Trimmed, "0", 0) /* insurance reply's sex code meaning male */ \
    X("SF_NEWFPGS", gParamNewfpgs, Flag, false, Reset) /* Y: new invoice format in use; decides how an empty NEWFPGS is read */ \
    X("SF_SFXMYBJK", gParamSfxmybjk, Flag, false, 0) /* on: item-level insurance checks in use (limits, keys, surcharge left out) */ \
    X("SF_YBBNCZSSFZXJJZ", gParamYbbnczssfzxjjz, FlagAsStored, false, Reset) /* Y: when insurance cannot swipe, ask to settle the insured bill as self-pay */ \
    X("SF_SFSYYGKJ", gParamSfsyygkj, Flag, true, Reset) /* on: prompts to insert the card into the reader (unless SF_SFSYYBYKT) */ \
    X("SFYBZHYE", gParamSfybzhye, FlagAnyCase, true, Reset) /* not Y: insured card swipe (门诊挂号_刷卡) is requested before loading */ \
    X("SF_SFQYLXCXJK", gUseItemQueryInterface, Trimmed, "N", Cache) /* Y: fee window offers the item query interface */ \
    X("SF_FYDJTSBZZD", gParamFydjtsbzzd, Trimmed, "N", Cache) /* M: no disease input box for a visit; Y: a click toggles an entry */ \
    X("SF_BRXXDHHMDY8WKZ", gPhoneNumberCheck, Upper, "N", Cache) /* M or W: check phone numbers longer than 8 digits */ \
    X("SF_SFYXJSHBGS", gParamSfyxjshbgs, Upper, "N", Cache) /* Y: hand-in report shows the 实交现金 formula check box, ticked */ \
    X("SF_MZTSBZGXBM", gParamMztsbzgxbm, Trimmed, "0", Cache) /* comma list of special-disease codes offered together; 0 off */ \
    X("SF_SFQYXPJJK", gUseNewBillInterface, Upper, "N", Cache) /* electronic-bill service switch (Y or M in use) */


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
    X("SF_SFDYJSD", gPrintSettlementMode, Trimmed, "N", 0) /* after a settlement: N print invoice, Y settlement statement, M neither */ \
    X("MZJSD0", gPrintStatementDirect, Trimmed, "N", 0) /* settlement statement: N preview first, Y print directly */ \
    X("SF_SFDYYJJTK", gPrintDepositRefundSlip, Trimmed, "Y", 0) /* Y: settlement prints refund slips for the deposit it pays back */ \
    X("SF_SFDYJSD_TK", gRefundPrintStatement, Trimmed, "N", 0) /* after a refund: N print the invoices, other values the settlement statement */
