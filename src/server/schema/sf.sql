-- Charging tables: accounts, payments, settlements, receipts, registrations and cost lists.

-- Patient accounts, one row per patient and account class (1 the deposit account).
CREATE TABLE SF_BRZHXX (
  BRID00 BIGINT NOT NULL,
  JFLBID INT NOT NULL,
  ZYE000 MONEY,
  XJYE00 MONEY,
  ZZYE00 MONEY,
  YXQFJE MONEY,
  SFDJ00 TEXT,
  YBZHYE MONEY,
  YBSBK0 TEXT,
  TYJE00 MONEY,
  KHRQ00 TEXT,
  BJJE00 MONEY,
  ZHTYJE MONEY,
  -- pre-settlement figures of an insured patient: the insurer's part and the patient's share
  YBYJS0 MONEY,
  YBYZF0 MONEY,
  -- the arrears allowed besides the guarantee and arrears rows (the insurer's limit); YXQFJE is
  -- this plus the account's valid SF_BRDB00 rows
  JCQFJE MONEY,
  -- the account password's one-way form (as the card's); empty: no password
  KL0000 TEXT,
  PRIMARY KEY (BRID00, JFLBID)
);

-- Account payments; refunds are negative.
CREATE TABLE SF_BRJFB0 (
  DJH000 BIGINT PRIMARY KEY,
  BRID00 BIGINT NOT NULL,
  JFLBID INT NOT NULL,
  JFJE00 MONEY,
  JFRQ00 TEXT,
  JFSJ00 TEXT,
  ZFFS00 INT,
  ZFFSMC TEXT,
  JZDH00 BIGINT NOT NULL DEFAULT 0,
  JFCZY0 INT,
  CZYXM0 TEXT,
  JFBZ00 TEXT DEFAULT '0',
  -- the receipt's number and row, its receipt kind (3: printed on an inpatient invoice), and the
  -- cheque or transfer details of a non-cash payment
  PJXH00 TEXT,
  PJH000 BIGINT,
  PLBH00 INT,
  ZPH000 TEXT,
  ZPKHYH TEXT,
  ZPDWMC TEXT,
  -- the second person who approved a refund made without the patient's card
  SHCZY0 INT,
  -- the hand-in sheet the payment was handed in on; 0 until then
  JKBID0 BIGINT NOT NULL DEFAULT 0,
  -- the department the payment was taken in; 0 when none
  CZYKS0 INT NOT NULL DEFAULT 0,
  -- the payment's reason; '不上传' keeps a wallet row from the card centre
  JFYY00 TEXT,
  -- a bank card's card or account number
  ZPZH00 TEXT,
  -- a payment in a foreign currency: its currency and amount
  WBHLID INT,
  WBHLJE MONEY
);
CREATE SEQUENCE SQ_SF_BRJFB0_DJH000;

-- Settlements whose fee class or self-pay ratio was changed while charging: refunded whole only.
CREATE TABLE SF_ZFBLXG (
  JZDH00 BIGINT NOT NULL,
  FBBH00 INT,
  ZFBL00 QTY
);

-- Payment rows under a payment document (SF_BRJFB0.DJH000 or the bill's), one per grid row of
-- the payment-modes dialog, numbered by DYCS00. ZFJE00 is in yuan, WBJE00 in the row's currency;
-- ZHHBJE (change in yuan) and SSWRJE (rounding) repeat on every row of one payment.
CREATE TABLE SF_BRZFMX (
  DJH000 BIGINT NOT NULL,
  DYCS00 INT NOT NULL,
  ZFFSBH INT,
  ZFFSMC TEXT NOT NULL,
  WBHLMC TEXT,
  WBJE00 MONEY,
  ZFJE00 MONEY NOT NULL,
  JFLBID INT NOT NULL DEFAULT 0,
  ZHHBMC TEXT,
  ZHHBJE MONEY,
  SSWRJE MONEY,
  ZPDWMC TEXT,
  YHKH00 TEXT,
  TKBZ00 INT NOT NULL DEFAULT 0,
  CZY000 BIGINT,
  CZYXM0 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  PRIMARY KEY (DJH000, DYCS00)
);

-- Settlements; CXJZDH names the settlement a reversal reverses (0 none).
CREATE TABLE SF_JZB000 (
  JZDH00 BIGINT PRIMARY KEY,
  PJH000 BIGINT,
  CXJZDH BIGINT NOT NULL DEFAULT 0,
  BRID00 BIGINT,
  JZRQ00 TEXT,
  JZSJ00 TEXT,
  MZID00 BIGINT,
  YBDJH0 TEXT,
  JFLBID INT,
  HJJE00 MONEY,
  BRZJE0 MONEY,
  ZFJE00 MONEY,
  JZJE00 MONEY,
  GFJE00 MONEY,
  TCJJZF MONEY,
  GRZHZF MONEY,
  XJFKJE MONEY,
  JZY000 INT,
  CZYXM0 TEXT,
  FBBH00 INT,
  YBLB00 TEXT,
  YBBRLB TEXT,
  SFYB00 TEXT,
  SFJSD0 TEXT,
  JMJE00 MONEY,
  SBGRZH MONEY,
  YBZHYE MONEY,
  ZZFKJE MONEY,
  SBTCJJ MONEY,
  SBZFE0 MONEY,
  BJZFE0 MONEY,
  TSBZBH TEXT,
  -- what the settlement took from the patient's account
  ZHKKJE MONEY,
  -- the Xiamen receipt's insurance lines: fund, personal cash, class-B self-pay, above the cap,
  -- civil-servant subsidy, visit count, commercial insurance, non-insured amount
  JJZFE0 MONEY,
  YBXJZF MONEY,
  YLZFJE MONEY,
  CFDXJE MONEY,
  GWYBZ0 MONEY,
  BCKBCS INT,
  SYBXZF MONEY,
  FYBJE0 MONEY,
  -- the insurer's health account and mutual-aid account payments
  YBYL11 MONEY,
  YBYL13 MONEY
);
CREATE SEQUENCE SQ_SF_JZB000_JZDH00;

-- Invoice items of a settlement: its bills' lines summed per outpatient invoice item.
CREATE TABLE SF_JZMX00 (
  JZDH00 BIGINT NOT NULL,
  XMBH00 INT,
  XMMC00 TEXT,
  XMJE00 MONEY,
  JMJE00 MONEY,
  JMSHR0 TEXT,
  JMYY00 TEXT,
  ZFBL00 QTY DEFAULT 1,
  QZFJE0 MONEY,
  JKJKBZ TEXT DEFAULT '1'
);
CREATE INDEX IX_SF_JZMX00_JZDH00 ON SF_JZMX00 (JZDH00);

-- Item lines of an invoice (SF_PJSYQK.PJH000), in print order XMBH00.
CREATE TABLE SF_PJSYMX (
  PJH000 BIGINT NOT NULL,
  XMBH00 INT,
  XMMC00 TEXT,
  XMJE00 MONEY,
  ZFBL00 QTY DEFAULT 1,
  QZFJE0 MONEY DEFAULT 0
);
CREATE INDEX IX_SF_PJSYMX_PJH000 ON SF_PJSYMX (PJH000);
-- Serials of printed settlement statements.
CREATE SEQUENCE SQ_BM_JSD000_LSH000;

-- Receipt usage: one row per receipt number used; FZPJH0 is the settlement's main receipt.
CREATE TABLE SF_PJSYQK (
  PJH000 BIGINT PRIMARY KEY,
  FZPJH0 BIGINT,
  PJXH00 TEXT,
  PJZT00 TEXT,
  PLBH00 TEXT,
  SFDY00 TEXT DEFAULT 'N',
  DYRQ00 TEXT,
  XM0000 TEXT,
  BRID00 BIGINT,
  PJLYID BIGINT,
  FSJKBZ TEXT,
  XJJE00 MONEY,
  -- who printed it and when, its non-cash amounts, and who took a voided receipt back
  CZY000 INT,
  CZYXM0 TEXT,
  DYSJ00 TEXT,
  ZZJE00 MONEY,
  YHKJE0 MONEY,
  HSRQ00 TEXT,
  HSSJ00 TEXT,
  HSCZXM TEXT,
  -- a receipt printed again: the new receipt's id on the old one, and the reprint mark on the new
  NEWPJH BIGINT NOT NULL DEFAULT 0,
  SFBD00 TEXT,
  -- the department it was printed in, and the wallet's part of the non-cash amount
  CZYKS0 INT NOT NULL DEFAULT 0,
  DZQBJE MONEY DEFAULT 0,
  -- the hand-in sheet the receipt was handed in on; 0 until then
  JKDID0 BIGINT NOT NULL DEFAULT 0,
  -- on a refund's void record of an invoice, the settlement the invoice belonged to
  OLDPJH BIGINT NOT NULL DEFAULT 0,
  -- a split: on each new invoice the invoice it replaces, on the replaced one how many replace it
  YPJH00 BIGINT NOT NULL DEFAULT 0,
  CFZS00 INT NOT NULL DEFAULT 0,
  -- a reissued invoice's fee class and public-medical reduction
  FBBH00 TEXT,
  GFJE00 MONEY,
  -- the public-medical account slip the invoice is on; 0 while on none
  GYJZD0 BIGINT NOT NULL DEFAULT 0,
  -- the receipt type's name and the patient's sex, on a statement print's log row
  PLMC00 TEXT,
  XB0000 TEXT
);
CREATE SEQUENCE SQ_SF_PJSYQK_PJH000;

-- Daily deposit balances: one row per patient and day; BRID00 0 holds the whole hospital.
CREATE TABLE SF_YJJYE0 (
  BRID00 BIGINT NOT NULL,
  CZRQ00 TEXT NOT NULL,
  CZSJ00 TEXT,
  SQJC00 MONEY,
  BQJC00 MONEY,
  BRZJ00 MONEY,
  BRJS00 MONEY,
  YJJSR0 MONEY,
  GRZHZF MONEY,
  TCJJZF MONEY,
  DZQBSR MONEY,
  DZQBTC MONEY,
  PRIMARY KEY (BRID00, CZRQ00)
);

-- Registrations (visits).
CREATE TABLE SF_BRXXB0 (
  GHID00 BIGINT PRIMARY KEY,
  GHH000 TEXT NOT NULL,
  BRID00 BIGINT,
  GHLB00 INT,
  GHRQ00 TEXT,
  GHSJ00 TEXT,
  HZSJD0 TEXT,
  HZLB00 TEXT,
  FBBH00 INT,
  YBGHH0 TEXT,
  BXLB00 TEXT,
  LBBH00 INT DEFAULT 0,
  GHKS00 INT,
  JZKS00 INT,
  JZYS00 INT,
  JZYSXM TEXT,
  SFYY00 TEXT DEFAULT 'N',
  THRQ00 TEXT,
  THBZ00 TEXT DEFAULT '0',
  GHYXTS INT DEFAULT 1,
  DJH000 BIGINT,
  GHYXM0 TEXT,
  SFZRZY TEXT,
  SFLG00 TEXT,
  SFJZLB TEXT,
  -- what the registration slips read: visit note, receipt, preferential flag, fee
  ZSXX00 TEXT,
  PJH000 BIGINT,
  SFNLYD TEXT,
  GHJE00 MONEY,
  DBLB00 TEXT,
  DBLBMC TEXT,
  GWZHYE MONEY,
  -- the dated number table an appointment was counted against
  GHHBID BIGINT,
  -- the cancellation's time and operator, the visit kind ("0" first visit) and the insurer's
  -- reversal serial of a cancelled insured registration
  THSJ00 TEXT,
  THY000 INT,
  THYXM0 TEXT,
  SFCZ00 TEXT,
  YBCXLS TEXT,
  -- the appointment class it was booked under (BM_TYZD00 '医生预约', NBBH00)
  YYLBID BIGINT
);
CREATE INDEX IX_SF_BRXXB0_BRID00 ON SF_BRXXB0 (BRID00);
CREATE SEQUENCE SQ_SF_BRXXB0_GHID00;
CREATE SEQUENCE SQ_SF_BRXXB0_GHH000;

-- Consultation queue.
CREATE TABLE SF_HZBR00 (
  GHH000 TEXT NOT NULL,
  HZXHMC TEXT
);

-- Public-expense cost lists; JKDH00 0 while not handed in.
CREATE TABLE SF_GYBB00 (
  SXH000 TEXT NOT NULL,
  BRID00 BIGINT,
  CZY000 INT,
  JKDH00 BIGINT NOT NULL DEFAULT 0,
  -- the city list's row: hospital, date, patient, certificate, visit kind, fees by class, diagnosis
  -- and the account, self-paid and total amounts with the self-pay ratio
  YYBH00 TEXT,
  RQ0000 TEXT,
  XM0000 TEXT,
  YLZH00 TEXT,
  JZDM00 TEXT,
  ZYF000 MONEY,
  XYF000 MONEY,
  ZLF000 MONEY,
  JCF000 MONEY,
  CWF000 MONEY,
  HLF000 MONEY,
  SSF000 MONEY,
  SXF000 MONEY,
  GJF000 MONEY,
  HYF000 MONEY,
  ZCF000 MONEY,
  ZD0000 TEXT,
  JZHJ00 MONEY,
  GRZFJE MONEY,
  GFZFJE MONEY,
  GFJZJE MONEY,
  HJJE00 MONEY,
  ZFBL00 QTY,
  -- a row split off another: the serial it came from; the reversal state ('Z' normal, '+' reversed)
  YSXH00 TEXT,
  CXBZ00 TEXT DEFAULT 'Z',
  -- the settlement the row was written for; a refund's row (exchange-database installation) also
  -- names the settlement of what remains, -1 when the patient's total did not change, 0 otherwise
  JZDH00 BIGINT,
  JZDHNEW BIGINT NOT NULL DEFAULT 0
);

-- Guarantees and arrears of patient accounts.
CREATE TABLE SF_BRDB00 (
  BRDBID BIGINT PRIMARY KEY,
  BRID00 BIGINT,
  JFLBID INT,
  SSLB00 TEXT,
  DBJE00 MONEY,
  DBRQ00 TEXT,
  DBSJ00 TEXT,
  DBJSRQ TEXT,
  DBJSSJ TEXT,
  DBYY00 TEXT,
  SFYX00 TEXT,
  -- the approver, who registered it, who cancelled it and when
  YGBH00 BIGINT,
  CZY000 BIGINT,
  CZYXM0 TEXT,
  JSR000 BIGINT,
  JSRXM0 TEXT,
  QXRQ00 TEXT,
  QXSJ00 TEXT
);
CREATE INDEX IX_SF_BRDB00_BRID00 ON SF_BRDB00 (BRID00, JFLBID);
CREATE SEQUENCE SQ_SF_BRDB00_BRDBID;

-- Bill headers; JZDH00 0 while the bill is not settled. DJH000 from SQ_SF_BRJFB0_DJH000.
CREATE TABLE SF_BRFY00 (
  DJH000 BIGINT PRIMARY KEY,
  JZDH00 BIGINT NOT NULL DEFAULT 0,
  JFLBID INT,
  MZH000 TEXT,
  MZID00 BIGINT,
  BRID00 BIGINT,
  XM0000 TEXT,
  BRFB00 INT,
  HJJE00 MONEY,
  ZFJE00 MONEY,
  JZJE00 MONEY,
  GFJE00 MONEY,
  YBDJH0 TEXT,
  CXDJH0 BIGINT,
  CXPJR0 TEXT,
  CZYXM0 TEXT,
  CZY000 INT,
  CZYKS0 INT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE INDEX IX_SF_BRFY00_JZDH00 ON SF_BRFY00 (JZDH00);
CREATE INDEX IX_SF_BRFY00_MZID00 ON SF_BRFY00 (MZID00);

-- Bill lines; XMBH00 is the charge item (SFXMID).
CREATE TABLE SF_FYMX00 (
  DJH000 BIGINT NOT NULL,
  MXID00 BIGINT,
  XMBH00 BIGINT,
  XMMC00 TEXT,
  XMGG00 TEXT,
  XMDW00 TEXT,
  XMDJ00 MONEY4,
  XMSL00 QTY,
  HJJE00 MONEY,
  ZFJE00 MONEY,
  JZJE00 MONEY,
  GFJE00 MONEY,
  QZFJE0 MONEY,
  ZFBL00 QTY,
  KDKS00 INT,
  KDYS00 INT,
  ZXKS00 INT,
  ZXYS00 INT,
  JMJE00 MONEY,
  JMBZ00 TEXT,
  JMSHR0 TEXT,
  JMYY00 TEXT,
  CXBZ00 TEXT,
  SFYDJ0 TEXT,
  GJBM00 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  -- on a refund's negated line, the line it reverses
  CXMXID BIGINT,
  -- the approver of the line's reduction (an employee) and the day it takes effect
  JMSHID BIGINT,
  JMRQ00 TEXT
);
-- A bill's lines; the insured settlement report finds the lowest ordering department of a bill's
-- lines in one probe, and a save the days of a bill's lines (whose sums it drops) without reading
-- the lines.
CREATE INDEX IX_SF_FYMX00_DJH000_KDKS00 ON SF_FYMX00 (DJH000, KDKS00, CZRQ00);
CREATE SEQUENCE SQ_SF_FYMX00_MXID00;

-- Insurance-class changes of a patient, one row per change.
CREATE TABLE SF_JSFBXG (
  BRID00 BIGINT NOT NULL,
  XGRQ00 TEXT,
  XGYY00 TEXT
);

-- Discount diseases: the items of SF_YHXM00 are charged at their discounted unit price.
CREATE TABLE SF_YHBZ00 (
  YHBZID INT PRIMARY KEY,
  YHBZMC TEXT NOT NULL UNIQUE
);

-- Discounted items of a discount disease: XDJ000 the unit price the item is charged at.
CREATE TABLE SF_YHXM00 (
  YHXMID BIGINT PRIMARY KEY,
  YHBZID INT NOT NULL,
  SFXMID BIGINT NOT NULL,
  XDJ000 MONEY4 NOT NULL,
  UNIQUE (YHBZID, SFXMID)
);

-- Re-pricing of uncharged document lines, one row per line: CLLB00 '1' discounted price (disease
-- YHBZID, item YHXMID), '2' special hardship (self-pay ratio set to 0). SFYP00 'Y' a prescription
-- line, 'N' an order line; YJCFH0 the document, YJCFID the line. YDJ000/XDJ000 the unit price before
-- and after, BL0000 the self-pay ratio before, ZJE000 the line's amount after. JZRQ00/JZSJ00 are
-- stamped when the document is charged; a refund adds a copy with negated SL0000 and ZJE000.
CREATE TABLE SF_YHBRJL (
  JLID00 BIGINT PRIMARY KEY,
  CLLB00 TEXT NOT NULL,
  BRID00 BIGINT,
  MZID00 BIGINT,
  GHH000 TEXT,
  ICKH00 TEXT,
  BRXM00 TEXT,
  JZRQ00 TEXT,
  JZSJ00 TEXT,
  FBBH00 INT,
  YBBRLB TEXT,
  YBLB00 TEXT,
  YBZXLB TEXT,
  YHBZID INT,
  YHXMID BIGINT,
  SFYP00 TEXT NOT NULL,
  XMBM00 TEXT,
  MC0000 TEXT,
  GG0000 TEXT,
  DW0000 TEXT,
  YDJ000 MONEY4,
  XDJ000 MONEY4,
  BL0000 QTY,
  SL0000 QTY,
  ZJE000 MONEY,
  SFYID0 INT,
  CZYXM0 TEXT,
  KDKS00 INT,
  KDYS00 INT,
  YJCFH0 TEXT NOT NULL,
  YJCFID BIGINT NOT NULL,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE INDEX IX_SF_YHBRJL_YJCFH0 ON SF_YHBRJL (YJCFH0);
CREATE SEQUENCE SQ_SF_YHBRJL_JLID00;

-- Weekly doctor schedule: the template of the dated number tables. Names are kept beside the
-- numbers because the bulk stop and open filter on them.
CREATE TABLE SF_YSPBB0 (
  YSPBID BIGINT PRIMARY KEY,
  YSYGBH INT NOT NULL,
  YSXM00 TEXT,
  YSKSBH INT NOT NULL,
  YSKSMC TEXT,
  YSZKBH INT,
  YSZC00 TEXT,
  YSMZLB TEXT,
  YSPBXQ INT NOT NULL,
  YSPBSJ TEXT,
  YSPBXH INT DEFAULT 0,
  YSYYH0 INT DEFAULT 0,
  YYXHMX TEXT,
  TZBZ00 TEXT DEFAULT '0',
  ZZGHBZ TEXT DEFAULT '0'
);
CREATE SEQUENCE SQ_SF_YSPBB0_YSPBID;

-- Dated number tables. YSPBID is the schedule row a generated table came from (null when added by
-- hand): one table per schedule row and date, so generating a range again adds nothing twice.
CREATE TABLE SF_YSGHHB (
  GHHBID BIGINT PRIMARY KEY,
  GHMZSJ TEXT NOT NULL,
  GHQSSJ TEXT,
  GHJSSJ TEXT,
  GHKSBH INT,
  GHZKBH INT,
  GHYSBH INT,
  GHLBMC TEXT,
  GHLBBH INT,
  CKMC00 TEXT,
  GHXHS0 INT DEFAULT 0,
  GHYGHS INT DEFAULT 0,
  YYXHS0 INT DEFAULT 0,
  GHYYHS INT DEFAULT 0,
  YYXHMX TEXT,
  TQYYS0 INT DEFAULT 0,
  TZBZ00 TEXT DEFAULT '0',
  SFZJGH TEXT DEFAULT '0',
  ZZGHBZ TEXT DEFAULT '0',
  TZQRBZ TEXT DEFAULT 'N',
  YSPBID BIGINT
);
CREATE SEQUENCE SQ_SF_YSGHHB_GHHBID;
CREATE UNIQUE INDEX UX_SF_YSGHHB_YSPBID ON SF_YSGHHB (YSPBID, GHMZSJ);
CREATE INDEX IX_SF_YSGHHB_GHMZSJ ON SF_YSGHHB (GHMZSJ);

-- Doctors' attendance: the confirmed copy of a day's number tables.
CREATE TABLE SF_YSCZXX (
  GHHBID BIGINT PRIMARY KEY,
  GHKSBH INT,
  GHZKBH INT,
  GHLBBH INT,
  GHYSBH INT,
  GHLBMC TEXT,
  GHMZSJ TEXT,
  GHQSSJ TEXT,
  GHJSSJ TEXT,
  TZBZ00 TEXT DEFAULT '0',
  QRBZ00 TEXT DEFAULT 'N'
);

-- Bank POS journal: one row per card transaction the terminal approved. ZT0000 '0' swiped and not
-- paid in, '1' tied to a payment document (DJH000, JFJE00, JFRQ00, JFSJ00), '2' cancelled.
-- Amounts in yuan; XFJFJE and XJYE00 as the terminal's digits spell them.
CREATE TABLE SF_POSLSZ (
  XTGZH0 BIGINT PRIMARY KEY,
  BRID00 BIGINT NOT NULL DEFAULT 0,
  BRXM00 TEXT,
  CZY000 BIGINT,
  CZYXM0 TEXT,
  CZLX00 TEXT,
  JYLX00 TEXT NOT NULL,
  SKJE00 MONEY,
  SKLSH0 TEXT,
  SKZDH0 TEXT,
  SKRQ00 TEXT,
  SKCKH0 TEXT,
  SKQS00 TEXT,
  KTH000 TEXT,
  JYJE00 MONEY,
  MISLSH TEXT,
  JYSJ00 TEXT,
  JYRQ00 TEXT,
  KLX000 TEXT,
  FKHMC0 TEXT,
  JYMC00 TEXT,
  XTCKH0 TEXT,
  SQM000 TEXT,
  ZDH000 TEXT,
  KHH000 TEXT,
  ZDLSH0 TEXT,
  ZDPCH0 TEXT,
  ICKXLH TEXT,
  PBHKH0 TEXT,
  YZDLSH TEXT,
  YJYRQ0 TEXT,
  YXTCKH TEXT,
  LJJG00 TEXT,
  XFJFJE MONEY,
  XJYE00 MONEY,
  FQQS00 TEXT,
  CWSM00 TEXT,
  CZBZ00 INT DEFAULT 0,
  ZT0000 TEXT NOT NULL DEFAULT '0',
  DJH000 BIGINT,
  JFJE00 MONEY,
  JFRQ00 TEXT,
  JFSJ00 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE SEQUENCE SQ_SF_POSLSZ_XTGZH0;
CREATE INDEX IX_SF_POSLSZ_BRID00 ON SF_POSLSZ (BRID00, ZT0000);

-- Electronic-wallet journal: one row per amount taken from (or credited for) a card's wallet.
-- Every value is kept as text; amounts and balances in fen.
CREATE TABLE SF_DZQBLS (
  BRID00 TEXT,
  ICKH00 TEXT,
  DZQBZH TEXT,
  XM0000 TEXT,
  XB0000 TEXT,
  CSRQ00 TEXT,
  ZJLX00 TEXT,
  ZJHM00 TEXT,
  YHKH00 TEXT,
  SBKH00 TEXT,
  FLAG00 TEXT,
  CZBZ00 TEXT,
  CZQYE0 TEXT,
  JYHYE0 TEXT,
  JYJE00 TEXT,
  ZDJYRQ TEXT,
  ZDJYSJ TEXT,
  JYSCXX TEXT,
  JYJSQ0 TEXT,
  JYFJY0 TEXT,
  JYMXJL TEXT,
  CWXX00 TEXT,
  CZY000 TEXT,
  CZYXM0 TEXT,
  JFLBMC TEXT,
  ZFFSMC TEXT,
  DJH000 TEXT,
  ZDJBH0 TEXT
);
CREATE INDEX IX_SF_DZQBLS_BRID00 ON SF_DZQBLS (BRID00, DJH000);

-- Transfers and voids sent to the outside invoicing system, one row per attempt (CGBZ00 "1" done,
-- "0" failed, "2" re-sent).
CREATE TABLE SF_ZRKPQK (
  ZRKPID BIGINT PRIMARY KEY,
  PLBH00 TEXT,
  JZDH00 BIGINT,
  PJXH00 TEXT,
  ZRRQ00 TEXT,
  ZRSJ00 TEXT,
  CZY000 BIGINT,
  CZYXM0 TEXT,
  PJZT00 TEXT,
  CGBZ00 TEXT,
  BZ0000 TEXT
);
CREATE SEQUENCE SQ_SF_ZRKPQK_ZRKPID;

-- The outside voids of an invoice reprint, each written and committed before its call: ZT0000 '0'
-- sent without an answer yet, '1' voided (a retry of the reprint sends it no more). ZFLX00 'E' the
-- e-bill platform, 'K' the invoicing system. A void refused or never sent leaves no row.
CREATE TABLE SF_FPZFJL (
  JLID00 BIGINT PRIMARY KEY,
  PJH000 BIGINT,
  PJXH00 TEXT,
  JZDH00 BIGINT,
  BRID00 BIGINT,
  ZFLX00 TEXT,
  ZT0000 TEXT,
  CZY000 BIGINT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE SEQUENCE SQ_SF_FPZFJL_JLID00;
CREATE INDEX IX_SF_FPZFJL_PJH000 ON SF_FPZFJL (PJH000);

-- The e-bill service's sending log: one row per call (FSZT00 "1" done), with the bill number the
-- service returned.
CREATE TABLE SF_PJFSXX (
  ID0000 BIGINT PRIMARY KEY,
  BRID00 BIGINT,
  BRXM00 TEXT,
  CZY000 BIGINT,
  CZYXM0 TEXT,
  JZDH00 BIGINT,
  PJH000 BIGINT,
  PJXH00 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  JKLXBH INT,
  JKLXMC TEXT,
  JKBHMC TEXT,
  FSZT00 TEXT,
  FSZTMC TEXT,
  FHZT00 TEXT,
  FHJG00 TEXT,
  FHPJH0 TEXT,
  FHPJBH TEXT,
  FHZCH0 TEXT,
  FHSZZW TEXT,
  FHQTXX TEXT,
  FHRQ00 TEXT,
  FHSJ00 TEXT,
  -- the bill content sent and returned, as the service keeps it with the call
  PJNR00 TEXT,
  PJFHNR TEXT
);
CREATE SEQUENCE SQ_SF_PJFSXX_ID0000;
CREATE INDEX IX_SF_PJFSXX_JZDH00 ON SF_PJFSXX (JZDH00);

-- Check-up persons: a patient registered with the class "体检号", counted per patient (DWTJCS)
-- outside any unit (DWID00 0).
CREATE TABLE TJ_BRXXB0 (
  BRID00 BIGINT NOT NULL,
  GHID00 BIGINT,
  DWZBID BIGINT,
  DWID00 BIGINT,
  BRXM00 TEXT,
  BRNL00 TEXT,
  BRXB00 TEXT,
  XX0000 TEXT,
  YXTS00 INT,
  TJRQ00 TEXT,
  CZY000 TEXT,
  CZYXM0 TEXT,
  DWTJCS INT
);

-- Scratch lines of a hand-in sheet split by patient category (low income or not), one batch per
-- call; written inside a save the report rolls back.
CREATE TABLE SF_SFYJKB (
  JKDH00 BIGINT NOT NULL,
  PJMC00 TEXT,
  PJHJJE MONEY,
  XJJE00 MONEY,
  ZZJE00 MONEY,
  YHKJE0 MONEY,
  JZJE00 MONEY,
  GFJE00 MONEY,
  YBZF00 MONEY,
  PJZFH0 INT,
  PJZFJE MONEY,
  HSZFH0 INT,
  HSZFJE MONEY,
  JKJE00 MONEY,
  -- the daily report's rows: receipt kind and number range, cashier, wallet and subsidy amounts
  PJBH00 TEXT,
  PJQSH0 TEXT,
  PJZZH0 TEXT,
  CZYXM0 TEXT,
  DZQBJE MONEY,
  GWYBZ0 MONEY,
  SBTCJJ MONEY
);
CREATE SEQUENCE SQ_SF_SFYJKB_JKDH00;

-- Evaluation rows handed to the evaluation system after a counter operation.
CREATE TABLE SF_PJXTSJ (
  ID0000 BIGINT PRIMARY KEY,
  IPDZ00 TEXT,
  BRID00 BIGINT,
  CZY000 INT,
  CZLX00 TEXT,
  CZDJH0 BIGINT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE SEQUENCE SQ_SF_PJXTSJ_ID0000;

-- Item and invoice-line details of an e-bill call (ID0000 of SF_PJFSXX), in PXXH00 order.
CREATE TABLE SF_PJFSMX (
  ID0000 BIGINT NOT NULL,
  PXXH00 INT,
  XMMC00 TEXT,
  XMLX00 TEXT,
  ZFZ000 TEXT,
  SZZ000 MONEY
);
CREATE INDEX IX_SF_PJFSMX_ID0000 ON SF_PJFSMX (ID0000);
CREATE TABLE SF_PJFSFP (
  ID0000 BIGINT NOT NULL,
  PXXH00 INT,
  XMMC00 TEXT,
  KPXMMC TEXT,
  SFJE00 MONEY
);
CREATE INDEX IX_SF_PJFSFP_ID0000 ON SF_PJFSFP (ID0000);

-- The fields each part of an electronic bill carries (kept by the finance office).
CREATE TABLE SF_PJFPDY (
  ID0000 BIGINT PRIMARY KEY,
  PJBH00 TEXT,
  PJMC00 TEXT,
  ZDBH00 TEXT,
  ZDMC00 TEXT,
  ZDLX00 TEXT,
  SFFS00 TEXT,
  SJLYMC TEXT,
  PXXH00 TEXT
);
CREATE SEQUENCE SQ_SF_PJFPDY_ID0000;

-- Panyu employee-scheme submissions: '9' sent to the centre with no reply taken yet (PYWLSH the
-- bill), '0' settled by the centre and not yet charged (JZDH00 0), '1' charged. PJZJLH is the
-- centre's visit number, YBKH00 the person's ZKBH.
CREATE TABLE SF_PYYBDJ (
  JZDH00 BIGINT NOT NULL,
  PJZJLH TEXT,
  CXZT00 TEXT DEFAULT '0',
  BRID00 BIGINT,
  BRXM00 TEXT,
  PYWLSH TEXT,
  PTZSPH TEXT,
  PBZDM0 TEXT,
  PJSYWH TEXT,
  PZJE00 MONEY,
  SBZFJE MONEY,
  ZFJE00 MONEY,
  PYSGH0 TEXT,
  TJRQ00 TEXT,
  TJSJ00 TEXT,
  JZLB00 TEXT,
  GMSFZH TEXT,
  ZDZFJE MONEY,
  ZHZFJE MONEY,
  QFJE MONEY,
  GRZFJE1 MONEY,
  GRZFJE2 MONEY,
  GRZFJE3 MONEY,
  CXZFJE MONEY,
  BCZFJE MONEY,
  BCYLZF MONEY,
  SKR000 BIGINT,
  SKRXM0 TEXT,
  JCXMLB TEXT,
  ZGLB00 TEXT,
  YBKH00 TEXT
);
-- Railway insurance settlements with the account balance left after them.
CREATE TABLE SF_GTYBDJ (
  BRID00 BIGINT NOT NULL,
  JZDH00 BIGINT NOT NULL,
  ZHYE00 MONEY,
  CXZT00 TEXT,
  PGRBH0 TEXT,
  PWYLX0 TEXT,
  PWYXLH TEXT,
  PGRZH0 MONEY,
  PZJE00 MONEY,
  BRXM00 TEXT,
  PYWLSH TEXT,
  PBZDM0 TEXT,
  PSFZH0 TEXT,
  PBXH00 TEXT,
  PTCJJ0 MONEY,
  PZDJB0 MONEY,
  PLXBX0 MONEY,
  PWYBZ0 MONEY,
  PQYBZ0 MONEY,
  PJSZY0 MONEY,
  PSYBZ0 MONEY,
  PXJZF0 MONEY,
  PJZYS0 BIGINT,
  SKY000 BIGINT,
  TSBZBM TEXT
);
CREATE INDEX IX_SF_GTYBDJ_PYWLSH ON SF_GTYBDJ (PYWLSH);

-- The difference bills of a registration's changes, which its cancellation reverses with its own.
CREATE TABLE SF_GHXGFY (
  GHID00 BIGINT NOT NULL,
  DJH000 BIGINT NOT NULL
);
CREATE INDEX IX_SF_GHXGFY_GHID00 ON SF_GHXGFY (GHID00);

-- The insurer's reversal of a registration being cancelled: '0' sent, '1' confirmed by the insurer
-- (its serial and fee kept) until the local cancellation commits.
CREATE TABLE SF_GHCXBJ (
  GHH000 TEXT PRIMARY KEY,
  ZT0000 TEXT NOT NULL,
  YBGHH0 TEXT,
  YBCXLS TEXT,
  YBGHFY MONEY
);

-- Employees who book for self-service terminals.
CREATE TABLE SST_YGBHDY (
  YGBH00 BIGINT PRIMARY KEY
);

-- The bank-card part of a cancelled registration, paid back at the bank's terminal after the
-- cancellation commits: '0' to send (written with the cancellation), '2' sent and not answered
-- yet, '1' paid back, '3' unanswered and handed to the clerk to settle at the terminal. XTCKH0 is
-- the sale's reference number.
CREATE TABLE SF_GHYHKTK (
  GHH000 TEXT NOT NULL,
  XTCKH0 TEXT NOT NULL,
  BRID00 BIGINT NOT NULL,
  TKJE00 MONEY NOT NULL,
  ZT0000 TEXT NOT NULL,
  PRIMARY KEY (GHH000, XTCKH0)
);

-- Receipt numbers voided before anything was printed on them, per type and holder.
CREATE TABLE SF_ZFFPXH (
  PLBH00 TEXT NOT NULL,
  PJSYR0 TEXT NOT NULL,
  PJXH00 TEXT NOT NULL,
  PJH000 BIGINT,
  ZFRQ00 TEXT,
  ZFSJ00 TEXT
);
CREATE UNIQUE INDEX UX_SF_ZFFPXH ON SF_ZFFPXH (PLBH00, PJSYR0, PJXH00);

-- The invoice reprint list: by card (patient), record or registration number, over its dates.
CREATE INDEX IX_SF_JZB000_PJH000 ON SF_JZB000 (PJH000);
CREATE INDEX IX_SF_JZB000_BRID00 ON SF_JZB000 (BRID00);
CREATE INDEX IX_SF_PJSYQK_FZPJH0 ON SF_PJSYQK (FZPJH0);
CREATE INDEX IX_SF_PJSYQK_DYRQ00 ON SF_PJSYQK (DYRQ00);
-- A number checked against the numbers already used before it is handed out.
CREATE INDEX IX_SF_PJSYQK_PJXH00 ON SF_PJSYQK (PJXH00);
CREATE INDEX IX_SF_BRXXB0_GHH000 ON SF_BRXXB0 (GHH000);
CREATE INDEX IX_BM_BRXXB0_BRBLH0 ON BM_BRXXB0 (BRBLH0);

-- Card sales per cashier of one statistics run (SP_SF_ICKXSQK), in their order.
CREATE TABLE SF_ICSYQK (
  CXLSH0 BIGINT NOT NULL,
  PXXH00 INT NOT NULL,
  YGBH00 TEXT,
  ZMCS00 INT DEFAULT 0,
  ZTKS00 INT DEFAULT 0,
  ZBFS00 INT DEFAULT 0,
  ZYXS00 INT DEFAULT 0,
  PRIMARY KEY (CXLSH0, PXXH00)
);
CREATE SEQUENCE SQ_SF_ICSYQK_CXLSH0;

-- Public-medical account slips: one header per slip (group ZH0000 counted per class JZDLB0 and
-- merge month FPNY00), its item lines, and the invoices on it through SF_PJSYQK.GYJZD0.
CREATE TABLE SF_GYJZDH (
  GYJZD0 BIGINT PRIMARY KEY,
  JZDLB0 BIGINT NOT NULL,
  HBRQ00 TEXT,
  HBSJ00 TEXT,
  CZR000 INT,
  DJZT00 TEXT,
  DYBZ00 TEXT,
  FPNY00 TEXT NOT NULL,
  ZH0000 INT NOT NULL,
  FPZS00 INT NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_SF_GYJZDH_GROUP ON SF_GYJZDH (JZDLB0, FPNY00, ZH0000);
CREATE SEQUENCE SQ_SF_PJSYQK_GYJZD0;
CREATE TABLE SF_GYZDMX (
  GYJZD0 BIGINT NOT NULL,
  XMMC00 TEXT,
  XMJE00 MONEY,
  XMZFJE MONEY
);
CREATE INDEX IX_SF_GYZDMX_GYJZD0 ON SF_GYZDMX (GYJZD0);

-- Summary settlements of a contracted unit's public-expense fees, and their invoice-item lines.
CREATE TABLE SF_TYBRJZ (
  TYJZDH BIGINT PRIMARY KEY,
  TYDWID BIGINT,
  HJJE00 MONEY,
  ZFJE00 MONEY,
  JZJE00 MONEY,
  GFJE00 MONEY,
  TYJZRQ TEXT,
  TYJZSJ TEXT,
  TYJZCZ INT,
  FYQSRQ TEXT,
  FYZZRQ TEXT
);
CREATE SEQUENCE SQ_SF_TYBRJZ_TYJZDH;
CREATE TABLE SF_TYJZMX (
  TYJZDH BIGINT NOT NULL,
  TYXMBH INT,
  TYXMMC TEXT,
  TYXMJE MONEY
);

-- Prescribed ratios of a department's doctor: traditional, combined and bonus commission.
CREATE TABLE SF_KSGDBL (
  ID0000 BIGINT PRIMARY KEY,
  KSBH00 INT,
  KSMC00 TEXT,
  YGBH00 INT,
  YGXM00 TEXT,
  YSLBMC TEXT,
  YSLB00 TEXT,
  ZYBL00 QTY,
  ZXYBL0 QTY,
  JJTCBL QTY
);
CREATE SEQUENCE SQ_SF_KSGDBL_ID0000;

-- The bills the insurance centre returned in its check list, imported for a re-upload of doctor
-- credentials and diagnoses: the importing operator's rows, replaced at each import. JSRQ00 is
-- "YYYYMMDD"; YSBZ00 carries the insurer's registration number matched against YBGHH0.
CREATE TABLE SF_YSZJSC_TEMP00 (
  CZY000 INT NOT NULL,
  YBDJH0 TEXT,
  FWWDMC TEXT,
  WDJB00 TEXT,
  JSFS00 TEXT,
  YSXM00 TEXT,
  YSZJ00 TEXT,
  YSBZ00 TEXT,
  JSRQ00 TEXT,
  JYQK00 TEXT,
  KSBM00 TEXT,
  KSMC00 TEXT
);
CREATE INDEX SF_YSZJSC_TEMP00_CZY ON SF_YSZJSC_TEMP00 (CZY000);

-- The deposit balance rolled forward sums payments and bills by account class and day over the
-- whole history: the indexes hold every column the sums read.
CREATE INDEX IX_SF_BRJFB0_JFLBID_JFRQ00 ON SF_BRJFB0 (JFLBID, JFRQ00, JFSJ00, ZFFS00, JFJE00, BRID00);
CREATE INDEX IX_SF_BRFY00_JFLBID_CZRQ00 ON SF_BRFY00 (JFLBID, CZRQ00, CZSJ00, ZFJE00);

-- The railway scheme's disease catalogue, which the hospital's diagnoses are mapped to.
CREATE TABLE SF_GTICD9 (
  GTICD9 TEXT PRIMARY KEY,
  JBMC00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT
);

-- The income statistics find a period's bills by charge time and its settlements by settlement time.
CREATE INDEX IX_SF_BRFY00_CZRQ00 ON SF_BRFY00 (CZRQ00, CZSJ00);
CREATE INDEX IX_SF_JZB000_JZRQ00 ON SF_JZB000 (JZRQ00, JZSJ00);

-- Accounting voucher lines: per branch and side (0 outpatient, 1 inpatient) one line per statistic
-- item with its subject, summary, order, side of the entry (0 debit, 1 credit) and the SELECT
-- finance wrote for its amount.
CREATE TABLE SF_KJPZWH (
  PZXMID BIGINT PRIMARY KEY,
  TJXM00 TEXT,
  KJKM00 TEXT,
  PZZY00 TEXT,
  MZZYBZ INT,
  YYID00 TEXT,
  XH0000 INT,
  JDBZ00 INT,
  SQLSL0 TEXT
);
CREATE SEQUENCE SQ_SF_KJPZWH_PZXMID;

-- The entries of one computed voucher, under its batch number; read once and deleted.
CREATE TABLE SF_KJPZ00_TEMP (
  ID0000 BIGINT NOT NULL,
  XH0000 INT,
  PZZY00 TEXT,
  KJKM00 TEXT,
  JFJE00 MONEY,
  DFJE00 MONEY,
  BMBH00 TEXT
);
CREATE INDEX IX_SF_KJPZ00_TEMP_ID0000 ON SF_KJPZ00_TEMP (ID0000);
CREATE SEQUENCE SQ_SF_KJPZ00_TEMP_ID0000;

-- The TCM special income kept per branch ("0" all), kind (KDZXBZ '0' by ordering, '1' by executing
-- department) and period: one row per department, recomputed only under the same key.
CREATE TABLE SF_ZYTSLF (
  YYID00 TEXT NOT NULL,
  KSRQ00 TEXT NOT NULL,
  JZRQ00 TEXT NOT NULL,
  KSBH00 INT NOT NULL,
  KSMC00 TEXT,
  HJJE00 MONEY,
  KDZXBZ TEXT NOT NULL,
  PRIMARY KEY (YYID00, KDZXBZ, KSRQ00, JZRQ00, KSBH00)
);

-- Panyu residents' submissions: '9' a submission under way (PYWLSH the bill; PJZJLH once the visit
-- is registered), '0' settled by the centre and not yet charged (JZDH00 0), '1' charged. SKR000
-- is the cashier whose workstation submitted it.
CREATE TABLE SF_PYJMYB (
  BRID00 BIGINT NOT NULL,
  BRXM00 TEXT,
  JZDH00 BIGINT NOT NULL DEFAULT 0,
  PYWLSH TEXT,
  PTZSPH TEXT,
  PBZDM0 TEXT,
  PJZJLH TEXT,
  PJSYWH TEXT,
  JZLB00 TEXT,
  RYLB TEXT,
  XM TEXT,
  XB TEXT,
  CSNY TEXT,
  GMSFHM TEXT,
  DWMC TEXT,
  LXRDH TEXT,
  ZKBH TEXT,
  ZYH TEXT,
  BQDM TEXT,
  RYRQ TEXT,
  CYRQ TEXT,
  RYZD TEXT,
  CYZD TEXT,
  BZDM TEXT,
  ZFYY TEXT,
  YLFYZE MONEY,
  SBZFJE MONEY,
  QFJE MONEY,
  GRZFJE1 MONEY,
  GRZFJE2 MONEY,
  CXZFJE MONEY,
  DEJSBZ TEXT,
  CXZT00 TEXT DEFAULT '0',
  SKR000 BIGINT,
  TJRQ00 TEXT,
  TJSJ00 TEXT,
  -- The reversal steps the centre accepted for a submission not charged ("2005,2010,2003"), so a
  -- retry sends only the others.
  CXYWC0 TEXT
);

-- Special-outpatient submissions in flight (Panyu residents 'JM', employees 'YB'), committed before
-- the centre hears of the visit: CXBZ00 lists the legs that undo what the centre was sent so far
-- ("2005,2010,2003"), PYWLSH the bill number (empty for a pre-estimate, YGS000 'Y'). The row goes
-- when the charge is stored or the reversal was accepted; a row left is reversed at the next login.
CREATE TABLE SF_YBMTBJ (
  ID0000 BIGINT PRIMARY KEY,
  YBLX00 TEXT NOT NULL,
  BRID00 BIGINT,
  BRXM00 TEXT,
  PYWLSH TEXT,
  PJZJLH TEXT,
  PJSYWH TEXT,
  CXBZ00 TEXT,
  YGS000 TEXT DEFAULT 'N',
  SKR000 BIGINT,
  TJRQ00 TEXT
);
CREATE SEQUENCE SQ_SF_YBMTBJ_ID0000;

-- The charged lines of a Panyu special-outpatient settlement as the scheme's item returns take
-- them (SP_SF_GDPYMT_CFMX): CZBZ00 '1' charged, '2' refunded; XMXH00 counts from 1 per settlement.
CREATE TABLE SF_PYMTMX (
  JZDH00 BIGINT NOT NULL,
  XMXH00 INT NOT NULL,
  YYBH00 TEXT,
  GMSFHM TEXT,
  ZYH000 TEXT,
  RYRQ00 TEXT,
  FYRQ00 TEXT,
  XMBH00 TEXT,
  XMMC00 TEXT,
  FLDM00 TEXT,
  YPGG00 TEXT,
  YPJX00 TEXT,
  JG0000 MONEY4,
  MCYL00 QTY,
  JE0000 MONEY,
  KJJE00 MONEY,
  ZFBL00 QTY,
  JZJLH0 TEXT,
  CZBZ00 TEXT
);

-- The registration volumes count a period of registrations by their day.
CREATE INDEX IX_SF_BRXXB0_GHRQ00 ON SF_BRXXB0 (GHRQ00);

-- The outpatient income of a closed day (before the server's today), summed once from its fee
-- lines by what the department income summary groups them by: the line's charge day, the bill's
-- account class (0 cash, 1 deposit), the executing department, the item's invoice item and its
-- accounting item code. Written only by tables::IncomeDays; a save that adds or changes a line of
-- a summed day drops that day, which is then read from its lines again.
CREATE TABLE SF_SRRHZ0 (
  CZRQ00 TEXT NOT NULL,
  JFLBID INT NOT NULL,
  ZXKS00 INT NOT NULL,
  MZFPID BIGINT,
  HSBH00 TEXT,
  HJJE00 MONEY,
  ZFJE00 MONEY,
  JZJE00 MONEY,
  JMJE00 MONEY
);
CREATE INDEX IX_SF_SRRHZ0_CZRQ00 ON SF_SRRHZ0 (CZRQ00);
-- The days SF_SRRHZ0 to SF_SRRHZ3 hold whole.
CREATE TABLE SF_SRRHZT (
  CZRQ00 TEXT PRIMARY KEY
);
-- The same closed days summed for the day sheet: the lines of settled bills by the item, the
-- bill's fee class and how its settlement was paid (JSLB00 2 insurance, 1 IC card, 0 cash;
-- YJJBZ0 1 when paid from the deposit account). A save that settles a bill, or changes how its
-- settlement was paid, drops the bill's days as a line's change does.
CREATE TABLE SF_SRRHZ1 (
  CZRQ00 TEXT NOT NULL,
  MZFPID BIGINT,
  HSBH00 TEXT,
  BRFB00 INT,
  JSLB00 INT NOT NULL,
  YJJBZ0 INT NOT NULL,
  HJJE00 MONEY,
  JMJE00 MONEY
);
CREATE INDEX IX_SF_SRRHZ1_CZRQ00 ON SF_SRRHZ1 (CZRQ00);
-- And for the department income by item: the lines by the ordering department and the item,
CREATE TABLE SF_SRRHZ2 (
  CZRQ00 TEXT NOT NULL,
  KDKS00 INT NOT NULL,
  MZFPID BIGINT,
  HSBH00 TEXT,
  HJJE00 MONEY
);
CREATE INDEX IX_SF_SRRHZ2_CZRQ00 ON SF_SRRHZ2 (CZRQ00);
-- and the visits each ordering department charged that day, counted apart over a period.
CREATE TABLE SF_SRRHZ3 (
  CZRQ00 TEXT NOT NULL,
  KDKS00 INT NOT NULL,
  MZID00 BIGINT NOT NULL
);
CREATE INDEX IX_SF_SRRHZ3_CZRQ00 ON SF_SRRHZ3 (CZRQ00);
-- The income recheck's: the lines by charge item, its name, unit and price as charged and both
-- departments, with the quantity and the recheck's amount (the amount, or the income where the
-- amount is 0). Written only by tables::RecheckDays when tables::IncomeDays sums the day.
CREATE TABLE SF_SRRHZ4 (
  CZRQ00 TEXT NOT NULL,
  XMBH00 BIGINT,
  XMMC00 TEXT,
  XMDW00 TEXT,
  XMDJ00 MONEY4,
  KDKS00 INT,
  ZXKS00 INT,
  XMSL00 QTY,
  SRJE00 MONEY
);
CREATE INDEX IX_SF_SRRHZ4_CZRQ00 ON SF_SRRHZ4 (CZRQ00);
-- The income recheck's whole closed months for all departments: SF_SRRHZ4's days of the month
-- summed by charge item, name, unit and price, and SF_SRRHYT the months held. Written only by
-- tables::RecheckMonths when the last day of a month is summed; a dropped day drops its month.
CREATE TABLE SF_SRRHZ5 (
  NY0000 TEXT NOT NULL,
  XMBH00 BIGINT,
  XMMC00 TEXT,
  XMDW00 TEXT,
  XMDJ00 MONEY4,
  XMSL00 QTY,
  SRJE00 MONEY
);
CREATE INDEX IX_SF_SRRHZ5_NY0000 ON SF_SRRHZ5 (NY0000);
CREATE TABLE SF_SRRHYT (
  NY0000 TEXT PRIMARY KEY
);
-- The patient fee statistic finds a patient's bills by his id.
CREATE INDEX IX_SF_BRFY00_BRID00 ON SF_BRFY00 (BRID00);
CREATE INDEX IX_SF_FYMX00_CZRQ00 ON SF_FYMX00 (CZRQ00, CZSJ00);

-- The Panyu schemes' fee summaries (handover declarations): the summary numbers the centre gave,
-- residents' (SF_PYJMYJ: JZLB00 '12' chronic disease, '22' special outpatient) and employees'
-- (SF_PYJJXX: '22' chemotherapy and radiotherapy checks, '13' quota items), and the rows fetched
-- for them, stored by the reply's column names.
CREATE TABLE SF_PYJMYJ (
  JJYWH TEXT NOT NULL,
  JZLB00 TEXT NOT NULL,
  JJQSRQ TEXT,
  JJJZRQ TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  CZY000 BIGINT,
  PRIMARY KEY (JJYWH, JZLB00)
);
-- The employees' summary numbers: JZLB00 "13" the quota items' handovers (written by
-- reports::QuotaHandover only), "22" the examinations' fee summaries.
CREATE TABLE SF_PYJJXX (
  JJYWH TEXT NOT NULL,
  JZLB00 TEXT NOT NULL,
  JJQSRQ TEXT,
  JJJZRQ TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  CZY000 BIGINT,
  PRIMARY KEY (JJYWH, JZLB00)
);
-- A handover asked of the centre: committed before the call, closed once its number is stored,
-- so a run that ended in between is shown at the next opening (JJYWH once the centre answered).
CREATE TABLE SF_PYJJYX (
  YXID00 BIGINT PRIMARY KEY,
  JZLB00 TEXT NOT NULL,
  JJJZRQ TEXT,
  JJYWH TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  CZY000 BIGINT
);
CREATE SEQUENCE SQ_SF_PYJJYX_YXID00;
-- The quota items' declaration summary of a handover, one row per disease class.
CREATE TABLE SF_XEXMHZ (
  JJYWH TEXT NOT NULL,
  BZDM TEXT NOT NULL,
  ZZRC INT,
  ZZYLFYZE MONEY,
  ZZZFJE MONEY,
  ZZTCJZJE MONEY,
  TXRC INT,
  TXYLFYZE MONEY,
  TXZFJE MONEY,
  TXTCJZJE MONEY,
  ZRC INT,
  SQJJBFJE MONEY,
  BZ TEXT,
  PRIMARY KEY (JJYWH, BZDM)
);
-- The quota items' declaration detail of a handover, one row per settlement.
CREATE TABLE SF_XEXMMX (
  JJYWH TEXT NOT NULL,
  XH INT,
  ZGXM TEXT,
  SFZHM TEXT,
  ZGLB TEXT,
  SDYWH TEXT,
  JZJLH TEXT,
  JZRQ TEXT,
  BZDM TEXT,
  YLFZE MONEY,
  ZFJE MONEY,
  TCJZJE MONEY,
  BZ TEXT
);
CREATE INDEX IX_SF_XEXMMX_JJYWH ON SF_XEXMMX (JJYWH);
-- The account payments of a period by their day (the insurance declaration summary).
CREATE INDEX IX_SF_BRJFB0_JFRQ00 ON SF_BRJFB0 (JFRQ00, ZFFS00, BRID00, JFJE00);

-- The residents' charges of the Guangzhou window, one row per saved bill: the upload limits count
-- and sum them by the patient's identity number and the charge date ("YYYYMMDD").
CREATE TABLE SF_JMYBB0 (
  JZDH00 BIGINT,
  DJH000 BIGINT,
  BRID00 BIGINT,
  BRXM00 TEXT,
  BRSFBH TEXT,
  YBGHH0 TEXT,
  YBKH00 TEXT,
  SFRQ00 TEXT,
  ZJE000 MONEY,
  YBZFJE MONEY,
  JZLB00 TEXT,
  CZY000 BIGINT,
  CZYXM0 TEXT
);

-- The Guangzhou insurer's settlement a charge took: its batch (FYPC) and the insurer's parts,
-- under the settlement (0 for an account bill, which has none) and the bill; or the refund batch
-- a refund took, with the settlement of what remains (TKHJJE its total).
CREATE TABLE SF_GDYBJS (
  JZDH00 BIGINT,
  DJH000 BIGINT,
  YBDJH0 BIGINT,
  ZFJE00 MONEY,
  TCJJZF MONEY,
  YYFDJE MONEY,
  YBJZRQ TEXT,
  YBJZSJ TEXT,
  TKHJJE MONEY
);

-- An insurer's settlement row claimed for a save (DRBZ 1 on the exchange), committed before the
-- charge's save under the bill number that save uses; gone once the save ended either way. One
-- left by a stopped run is settled at the next login: a bill of that number keeps the claim, none
-- gives the row back.
CREATE TABLE SF_GDYBZY (
  DJH000 BIGINT PRIMARY KEY,
  JSB000 TEXT NOT NULL,
  JYDJH0 TEXT NOT NULL,
  FYPC00 BIGINT NOT NULL,
  CZY000 BIGINT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);

-- The doctors in charge of retired cadres (QYBZ00 '1' while in force).
CREATE TABLE SF_LXFZYS (
  BRID00 BIGINT NOT NULL,
  YGBH00 INT NOT NULL,
  QYBZ00 TEXT DEFAULT '1'
);
CREATE INDEX IX_SF_LXFZYS_BRID00 ON SF_LXFZYS (BRID00);

-- The fee lines of a closed day summed once by who ordered and executed them, for the doctors'
-- rewards and the cost per visit: the line's charge day, ordering department and doctor,
-- executing department, the bill's fee class (DJBZ00 '0' for a line without its bill row), the
-- item's invoice item and whether it is a drug line (YPBZ00 '1'). Written only by
-- tables::DoctorDays when tables::IncomeDays sums the day, so it holds the days SF_SRRHZT lists
-- and is dropped with them.
CREATE TABLE SF_YSRHZ0 (
  CZRQ00 TEXT NOT NULL,
  KDKS00 INT,
  KDYS00 INT,
  ZXKS00 INT,
  BRFB00 INT,
  MZFPID BIGINT,
  YPBZ00 TEXT NOT NULL,
  DJBZ00 TEXT NOT NULL,
  HJJE00 MONEY
);
CREATE INDEX IX_SF_YSRHZ0_CZRQ00 ON SF_YSRHZ0 (CZRQ00);
-- The fee lines with their bill of a closed day summed once for the doctor workload: both doctors
-- and both departments, the item's invoice item and accounting item (BM_YYHSXMMX.BH0000, one row
-- per mapping as the income sums keep it), whether it is a drug line (YPBZ00 '1') and its
-- reduction flag (JMBZ00 '1' or '2', else '0'), with the amount and the reduction. Written only
-- by tables::WorkloadDays when tables::IncomeDays sums the day, so it holds the days SF_SRRHZT
-- lists and is dropped with them.
CREATE TABLE SF_YSRHZ1 (
  CZRQ00 TEXT NOT NULL,
  KDYS00 INT,
  KDKS00 INT,
  ZXYS00 INT,
  ZXKS00 INT,
  MZFPID BIGINT,
  HSBH00 TEXT,
  YPBZ00 TEXT NOT NULL,
  JMBZ00 TEXT NOT NULL,
  HJJE00 MONEY,
  JMJE00 MONEY
);
CREATE INDEX IX_SF_YSRHZ1_CZRQ00 ON SF_YSRHZ1 (CZRQ00);
-- The particular-fee statistics and the card deposit account read a few items' lines day by day.
-- By day first: a save's lines land among today's entries, not on a page per item over the whole
-- history.
CREATE INDEX IX_SF_FYMX00_CZRQ00_XMBH00 ON SF_FYMX00 (CZRQ00, XMBH00);
-- The doctors' rewards, the cost per visit, the doctor workload and the registrations by
-- department count a month of registrations from this index alone (an appointment, the branch's
-- seeing department and the first-visit mark too).
CREATE INDEX IX_SF_BRXXB0_GHRQYS ON SF_BRXXB0 (GHRQ00, GHSJ00, THBZ00, JZYS00, GHKS00, FBBH00, SFYY00, JZKS00, SFCZ00);

CREATE TABLE SF_MMXMHZ (
  YYBH TEXT,
  JJYWH TEXT NOT NULL,
  JZLB TEXT,
  HZRQ TEXT,
  BZDM TEXT,
  RYLB TEXT,
  RC INT,
  YLFYZE MONEY,
  ZFEIZE MONEY,
  JRJSFYZJE MONEY,
  QFJE MONEY,
  JBYLFDZF MONEY,
  JBYLTCZF MONEY,
  SQBFJE MONEY,
  BZ TEXT
);
CREATE INDEX IX_SF_MMXMHZ_JJYWH ON SF_MMXMHZ (JJYWH);
CREATE TABLE SF_MMXMMX (
  JJYWH TEXT NOT NULL,
  JZLB TEXT,
  XH INT,
  ZGXM TEXT,
  GMSFHM TEXT,
  YBKH TEXT,
  RYLB TEXT,
  BZMC TEXT,
  JZJLH TEXT,
  JZRQ TEXT,
  ZD TEXT,
  YLFYZE MONEY,
  ZFEIJE MONEY,
  JRJSFYZJE MONEY,
  QFJE MONEY,
  JBYLFDZFJE MONEY,
  JBYLTCZFJE MONEY,
  SQBFJE MONEY,
  BZ TEXT
);
CREATE INDEX IX_SF_MMXMMX_JJYWH ON SF_MMXMMX (JJYWH);
CREATE TABLE SF_FHXMHZ (
  JJYWH TEXT NOT NULL,
  YYBH TEXT,
  ZGLB TEXT,
  ZYRC INT,
  ZYRS INT,
  ZYCR INT,
  YLFYZE MONEY,
  ZFJE MONEY,
  QFJE MONEY,
  JBYLFDZF MONEY,
  JBYLTCZF MONEY,
  DBRS INT,
  DBRC INT,
  BCYLFDZF MONEY,
  BCYLTCZF MONEY,
  SQJJBFJE MONEY
);
CREATE INDEX IX_SF_FHXMHZ_JJYWH ON SF_FHXMHZ (JJYWH);
CREATE TABLE SF_FHXMMX (
  JJYWH TEXT NOT NULL,
  XH INT,
  ZGXM TEXT,
  SFZHM TEXT,
  ZGLB TEXT,
  JZJLH TEXT,
  CYZD TEXT,
  BZDM TEXT,
  YLFZE MONEY,
  ZFJE MONEY,
  QFJE MONEY,
  JBYLFDZF MONEY,
  JBYLTCZF MONEY,
  BCYLFDZF MONEY,
  BCYLTCZF MONEY,
  TCJZJE MONEY
);
CREATE INDEX IX_SF_FHXMMX_JJYWH ON SF_FHXMMX (JJYWH);
-- The insured settlements of closed days (by settlement date) with what the insured settlement
-- report takes from their lines and items: the registration department, the drug fee and the
-- invoice items 1 to 29 (a reversal's negated). Written only by tables::SettlementDays when
-- tables::IncomeDays sums the day, so it holds the days SF_SRRHZT lists and is dropped with them.
CREATE TABLE SF_JSRHZ0 (
  JZDH00 BIGINT NOT NULL,
  JZRQ00 TEXT NOT NULL,
  KDKS00 INT,
  YPJE00 MONEY,
  XM01 MONEY,
  XM02 MONEY,
  XM03 MONEY,
  XM04 MONEY,
  XM05 MONEY,
  XM06 MONEY,
  XM07 MONEY,
  XM08 MONEY,
  XM09 MONEY,
  XM10 MONEY,
  XM11 MONEY,
  XM12 MONEY,
  XM13 MONEY,
  XM14 MONEY,
  XM15 MONEY,
  XM16 MONEY,
  XM17 MONEY,
  XM18 MONEY,
  XM19 MONEY,
  XM20 MONEY,
  XM21 MONEY,
  XM22 MONEY,
  XM23 MONEY,
  XM24 MONEY,
  XM25 MONEY,
  XM26 MONEY,
  XM27 MONEY,
  XM28 MONEY,
  XM29 MONEY
);
CREATE INDEX IX_SF_JSRHZ0_JZDH00 ON SF_JSRHZ0 (JZDH00);
CREATE INDEX IX_SF_JSRHZ0_JZRQ00 ON SF_JSRHZ0 (JZRQ00);
-- A save that changes a settled bill drops the days of the settlement's reversals too.
CREATE INDEX IX_SF_JZB000_CXJZDH ON SF_JZB000 (CXJZDH);
-- The reversals alone: most settlements reverse none (0), so a planner that knows it scans the
-- settlements rather than use the index above.
CREATE INDEX IX_SF_JZB000_CXJZDH_CX ON SF_JZB000 (CXJZDH) WHERE CXJZDH <> 0;
