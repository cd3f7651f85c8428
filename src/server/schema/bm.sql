-- Master data: employees, departments and the dictionaries.

CREATE TABLE BM_YGBM00 (
  YGBH00 INT PRIMARY KEY,
  XKH000 TEXT,
  ZWXM00 TEXT,
  CZBZ00 TEXT,
  YHKL00 TEXT,
  YHKL01 TEXT,
  DLMM00 TEXT,
  MMQRRQ TEXT,
  BMBH00 INT,
  YSZJHM TEXT,
  MRGHLB TEXT,
  YGXZ00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  BRID00 BIGINT,
  XB0000 TEXT,
  YSPQLB TEXT,
  YWXM00 TEXT
);

CREATE TABLE BM_BMBM00 (
  BMBH00 INT PRIMARY KEY,
  BMMC00 TEXT,
  BH0000 TEXT,
  FLAG00 TEXT,
  BMXZ00 TEXT,
  YYID00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  YYKSBM TEXT,
  PXXH00 INT,
  CZBZ00 TEXT,
  BRID00 BIGINT
);

-- Cashier windows of a department; ZT0000 "0" working, "1" paused, "2" stopped.
CREATE TABLE BM_CKBM00 (
  CKBH00 TEXT PRIMARY KEY,
  CKMC00 TEXT,
  ZT0000 TEXT,
  BMBH00 INT,
  FLAG00 TEXT,
  JQBH00 TEXT
);

-- Patient master (the registrations are SF_BRXXB0).
CREATE TABLE BM_BRXXB0 (
  BRID00 BIGINT PRIMARY KEY,
  BRBLH0 TEXT,
  BRXM00 TEXT,
  BRXB00 TEXT,
  BRCSRQ TEXT,
  FBBH00 INT,
  YBLB00 TEXT,
  YBID00 TEXT,
  YBKH00 TEXT,
  BRZJBH TEXT,
  YBBRLB TEXT,
  BRZTQK TEXT,
  TYDWMC TEXT,
  SFSY00 TEXT,
  ZYZT00 TEXT DEFAULT '0',
  TYDWID BIGINT,
  BRZJLX TEXT,
  BRMZ00 TEXT,
  BRZY00 TEXT,
  BRJTDZ TEXT,
  BRLX00 TEXT,
  BRGFZH TEXT,
  BRDH00 TEXT,
  BRHYZK TEXT,
  SFYD00 TEXT,
  SFYXJB TEXT,
  -- written by the card issue
  MRN000 TEXT,
  BRXX00 TEXT,
  BRGJ00 TEXT,
  BRDYFW TEXT,
  BRSZSF TEXT,
  BRSZS0 TEXT,
  BRSZZ0 TEXT,
  BRYB00 TEXT,
  BRLXGX TEXT,
  BRLXXM TEXT,
  BRLXDZ TEXT,
  BRLXDH TEXT,
  BRJKQK TEXT,
  YGBH00 INT,
  TSSXMC TEXT,
  JG0000 TEXT,
  YBTSBZ TEXT,
  JKRQ00 TEXT,
  JKCZY0 INT,
  -- the village of the address, and who corrected the record last
  BRSZC0 TEXT,
  CZY000 INT,
  CZYXM0 TEXT,
  -- 'N': the record was deleted from its contracted unit's members
  SFYX00 TEXT
);

-- Photographs of patients, taken from the identity card at card issue (EPHOTO: the JPEG in base64).
CREATE TABLE BM_BRZPXX (
  JLID00 BIGINT PRIMARY KEY,
  BRID00 BIGINT NOT NULL,
  EPHOTO TEXT
);
CREATE SEQUENCE SQ_BM_BRZPXX_JLID00;

-- Work states of patients ("在职", "退休", "离休").
CREATE TABLE BM_BRZTB0 (
  ZTBH00 INT PRIMARY KEY,
  ZTMC00 TEXT
);

-- Number series the program counts itself (a yearly record-number series: "BRBLH0_" + two-digit
-- year); the row is locked while it is counted and never restarts.
CREATE TABLE BM_JSQ000 (
  JSQMC0 TEXT PRIMARY KEY,
  DQZ000 BIGINT NOT NULL DEFAULT 0
);

-- Priority classes of a registration ("普通", "优先", "优特", "预约").
CREATE TABLE BM_HZLB00 (
  HZLB00 TEXT PRIMARY KEY,
  HZLBMC TEXT
);

-- Addresses and units offered by the registration's address look-ups.
CREATE TABLE BM_BRXXZD (
  XXZDID BIGINT PRIMARY KEY,
  MC0000 TEXT,
  PY0000 TEXT,
  WB0000 TEXT,
  SFYX00 TEXT DEFAULT 'Y',
  ZDLB00 TEXT,
  FJDID0 BIGINT,
  SFMRZ0 TEXT DEFAULT '0'
);

-- The registration classes a department offers (its KSGHDY "1" limits the class look-up to them).
CREATE TABLE BM_KSGHDY (
  KSGHID BIGINT PRIMARY KEY,
  BMBH00 INT,
  LBBH00 INT,
  BMMC00 TEXT,
  LBMC00 TEXT,
  BKSZY0 TEXT
);

-- Contract units.
CREATE TABLE BM_TYDWB0 (
  DWID00 BIGINT PRIMARY KEY,
  DWMC00 TEXT,
  DWBH00 TEXT,
  PY0000 TEXT,
  WB0000 TEXT,
  DWQC00 TEXT,
  DWZH00 TEXT,
  KHYH00 TEXT,
  DWZL00 TEXT,
  SFYX00 TEXT DEFAULT 'Y',
  DWBXLX TEXT,
  DWBXBH TEXT,
  DWQYRQ TEXT,
  DWQX00 TEXT,
  DWFR00 TEXT,
  DWDH00 TEXT,
  DWDZ00 TEXT,
  DWYB00 TEXT,
  DWBZ00 TEXT,
  -- the account limit and the amount used; a check-up unit's charges are settled as its patient BRID00
  JZXE00 MONEY,
  JZKYJE MONEY,
  DWTZRQ TEXT,
  CZYXM0 TEXT,
  CZRQ00 TEXT,
  BRID00 BIGINT
);
CREATE SEQUENCE SQ_BM_BRXXB0_BRID00;
CREATE SEQUENCE SQ_BM_BRXXB0_BRBLH0;

-- Insurance sub-centres per fee class and insurance class.
CREATE TABLE BM_FZXDY0 (
  FZXMC0 TEXT NOT NULL,
  YBLB00 TEXT,
  FBBH00 INT
);

-- Configured insurance reply keys: YBYL01..YBYL30 amounts, YBSM01..YBSM08 texts.
CREATE TABLE BM_YBBCLX (
  YBYLZD TEXT PRIMARY KEY,
  YBBL00 TEXT
);

-- Charge items.
CREATE TABLE BM_YYSFXM (
  SFXMID BIGINT PRIMARY KEY,
  XMMC00 TEXT,
  SFJE00 MONEY4,
  MZFPID INT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  DW0000 TEXT,
  BH0000 TEXT,
  GG0000 TEXT,
  BZ0000 TEXT,
  XH0000 INT,
  FYID00 TEXT,
  JMJE00 MONEY4,
  LSCL00 TEXT,
  GJBM00 TEXT,
  JSXM00 TEXT,
  FLAG00 TEXT
);

-- Payment modes and account classes.
CREATE TABLE BM_BRZFFS (
  ZFFSBH INT PRIMARY KEY,
  ZFFSMC TEXT,
  SFDYFP TEXT,
  PY0000 TEXT,
  WB0000 TEXT
);
-- Currencies and their rates to the yuan; bank-card classes (the payment-modes dialog).
CREATE TABLE BM_WBHLB0 (
  WBHLID INT PRIMARY KEY,
  WBHLMC TEXT,
  WBHLBL MONEY4
);
CREATE TABLE BM_YHKDM0 (
  YHKBH0 INT PRIMARY KEY,
  YHKMC0 TEXT
);
CREATE TABLE BM_BRJFLB (
  JFLBID INT PRIMARY KEY,
  JFLBMC TEXT,
  SYBZ00 TEXT,
  SFMZ00 TEXT,
  PY0000 TEXT,
  WB0000 TEXT
);

-- Cashier hand-in sheets, one row per sheet and receipt kind (PJBH00). SFY000 is the cashier's
-- operator number, CZY000 who registered it ('0' the nightly automatic sheet); PJH000 the
-- sheet's own hand-in receipt (type 5) on its receipt rows. QRBZ00..QRRY00 are the receipt
-- audit's check mark; confirmations are BM_JKQR00.
CREATE TABLE BM_JKB000 (
  JKDH00 BIGINT NOT NULL,
  CZY000 TEXT,
  JKSJ00 TEXT,
  JKRQ00 TEXT,
  SFY000 TEXT,
  MZBZ00 TEXT,
  PJH000 BIGINT,
  PJBH00 TEXT NOT NULL,
  SFYXM0 TEXT,
  CZYXM0 TEXT,
  YYID00 TEXT,
  QRBZ00 TEXT,
  QRRQ00 TEXT,
  QRSJ00 TEXT,
  QRRY00 TEXT,
  JKJE00 MONEY,
  XJJE00 MONEY,
  ZZJE00 MONEY,
  YHKJE0 MONEY,
  ZJJE00 MONEY,
  PJHJJE MONEY,
  JZJE00 MONEY,
  GFJE00 MONEY,
  -- the receipt kind's figures: insurance, personal account, pooled fund, wallet, refunds by means,
  -- received account amount, the number range and the voided and taken-back counts and amounts
  YBZF00 MONEY,
  GRZHZF MONEY,
  TJJJZF MONEY,
  DZQBJE MONEY,
  HSYHK0 MONEY,
  TKXJ00 MONEY,
  YJYKH0 MONEY,
  TKJZJE MONEY,
  SKJZJE MONEY,
  PJMC00 TEXT,
  PJQSH0 TEXT,
  PJZZH0 TEXT,
  PJXH00 TEXT,
  PJZFH0 INT,
  PJZFJE MONEY,
  HSZFH0 INT,
  HSZFJE MONEY,
  PRIMARY KEY (JKDH00, PJBH00)
);
CREATE SEQUENCE SQ_BM_JKB000_JKDH00;

-- Receipt types and the receipt books issued to cashiers.
CREATE TABLE BM_PJLXB0 (
  PLBH00 TEXT PRIMARY KEY,
  PLMC00 TEXT,
  PJSFTD TEXT,
  XTDM00 TEXT,
  MZZYBZ TEXT,
  SFYX00 TEXT,
  PJLS00 TEXT,
  PJGDZS INT,
  JLDW00 TEXT,
  PY0000 TEXT,
  WB0000 TEXT,
  -- units of a type: one measuring unit holds JLDWZH receipts, one stock unit KCDWZH
  JLDWZH INT,
  ZXDW00 TEXT,
  KCDW00 TEXT,
  KCDWZH INT
);
CREATE TABLE BM_PJLYQK (
  PJLYID BIGINT PRIMARY KEY,
  PJSYR0 TEXT,
  SYBZ00 TEXT,
  PJLXBM TEXT,
  PJDQH0 TEXT,
  FSJKBZ TEXT,
  YYID00 TEXT,
  SLPJID BIGINT,
  PJQZMC TEXT,
  PJQSH0 TEXT,
  PJZZH0 TEXT,
  PJFFRQ TEXT,
  PJTZRQ TEXT,
  -- the name of the type as recorded with the book, and the keeper who issued it
  PJLXMC TEXT,
  FFRY00 INT
);
CREATE SEQUENCE SQ_BM_PJLYQK_PJLYID;
-- One book in use per type and holder: two stations enabling two books at once, one wins.
CREATE UNIQUE INDEX UX_BM_PJLYQK_INUSE ON BM_PJLYQK (PJLXBM, PJSYR0) WHERE SYBZ00 = 'Y';

-- Fee classes: 1 self-pay, 3 insured.
CREATE TABLE BM_BRFBB0 (
  FBBH00 INT PRIMARY KEY,
  FBMC00 TEXT,
  SFDYFP TEXT,
  PY0000 TEXT,
  WB0000 TEXT,
  XH0000 INT,
  SFYX00 TEXT
);

-- Invoice items.
CREATE TABLE BM_FPXM00 (
  FPXMID INT PRIMARY KEY,
  XMMC00 TEXT,
  BH0000 TEXT,
  SYBZ00 TEXT,
  -- the Guangzhou receipt's column (1 to 20; 0 or none: not printed) and the account item of the
  -- Guangzhou invoice's fee line (31 medicine, 32 consultation, 33 treatment, 34 other)
  MZDYXH INT,
  GZFPID INT
);

-- Insured-patient classes: centre class x patient class of a fee class, with their rules.
-- MRZFBL is the self-pay ratio of an item without its own insurance mapping.
CREATE TABLE BM_YBBRLB (
  YBZXLB TEXT NOT NULL,
  YBBRLB TEXT NOT NULL,
  FBBH00 INT NOT NULL,
  BRLBMC TEXT,
  BRLBJC TEXT,
  FBMGZ0 TEXT,
  SFMLXZ INT,
  MZZFSX MONEY,
  MRZFBL QTY,
  YBQFBZ TEXT,
  PRIMARY KEY (YBZXLB, YBBRLB, FBBH00)
);

-- Insurance item mapping of a charge item for a fee class and insurance classes.
CREATE TABLE BM_YBSFDY (
  SFXMID BIGINT NOT NULL,
  FBBH00 INT NOT NULL,
  YBZXLB TEXT NOT NULL,
  YBBRLB TEXT NOT NULL,
  YBXMBH TEXT,
  YBXMMC TEXT,
  YBFPMC TEXT,
  YBFPXM TEXT,
  SFYBXM TEXT,
  SFSX00 TEXT,
  SFYP00 TEXT,
  ZFBL00 QTY,
  JMBL00 QTY,
  SCZFJE MONEY4,
  PRIMARY KEY (SFXMID, FBBH00, YBZXLB, YBBRLB)
);

-- Charge packages and their lines.
CREATE TABLE BM_ZHSFXM (
  ZHXMID BIGINT PRIMARY KEY,
  ZHXMBH TEXT,
  ZHXMMC TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  FYID00 TEXT,
  BZ0000 TEXT
);
CREATE TABLE BM_ZHXMMX (
  ZHXMID BIGINT NOT NULL,
  SFXMID BIGINT NOT NULL,
  SFCS00 QTY,
  PRIMARY KEY (ZHXMID, SFXMID)
);

-- General dictionary: ZDMC00 names the dictionary (the patient blacklist, the insured patients
-- registered as self-paying, ...); YXBZ00 "1" marks a valid entry.
CREATE TABLE BM_TYZD00 (
  NBBH00 BIGINT PRIMARY KEY,
  BH0000 TEXT,
  ZDMC00 TEXT NOT NULL,
  MC0000 TEXT,
  BZ0000 TEXT,
  XTBZ00 TEXT,
  YXBZ00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  XSXH00 INT
);
CREATE SEQUENCE SQ_BM_TYZD00_NBBH00;

-- Charge item categories: an item belongs to the category whose code begins its BH0000.
CREATE TABLE BM_SFXMLB (
  BH0000 TEXT PRIMARY KEY,
  XMMC00 TEXT
);

-- Look-ups compare UPPER(column) with a typed prefix: these keep a keystroke's search short.
CREATE INDEX IX_BM_YYSFXM_PYSM00 ON BM_YYSFXM (UPPER(PYSM00));
CREATE INDEX IX_BM_YYSFXM_BH0000 ON BM_YYSFXM (UPPER(BH0000));
CREATE INDEX IX_BM_YYSFXM_WBSM00 ON BM_YYSFXM (UPPER(WBSM00));

-- Answers of the insurance item query, one batch per query.
-- Drug dictionary: K2J000 is the number of dosage units (JLDW00) in one stock unit (KCDW00),
-- M2J000 in one outpatient unit (MZFYDW), Z2J000 in one inpatient unit (ZYFYDW); LSJ000 and GJJ000
-- the retail and purchase prices of a stock unit; MZDJ00, DPDJ00, SJDJ00 the narcotic, toxic and
-- psychotropic grades ('0' none); LBBH00 the drug class ('0' western, '1' patent, '2' herbal, '3').
CREATE TABLE BM_YD0000 (
  YPNM00 BIGINT PRIMARY KEY,
  YPMC00 TEXT,
  YPGG00 TEXT,
  K2J000 QTY,
  YPBM00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  LBBH00 TEXT DEFAULT '0',
  KCDW00 TEXT,
  JLDW00 TEXT,
  MZFYDW TEXT,
  ZYFYDW TEXT,
  M2J000 QTY DEFAULT 1,
  Z2J000 QTY DEFAULT 1,
  LSJ000 MONEY4 DEFAULT 0,
  GJJ000 MONEY4 DEFAULT 0,
  MZDJ00 TEXT DEFAULT '0',
  DPDJ00 TEXT DEFAULT '0',
  SJDJ00 TEXT DEFAULT '0'
);
CREATE TABLE BM_YYSFTJ (
  ID0000 BIGINT,
  BMBH00 BIGINT,
  BZSM01 TEXT,
  BZSM02 TEXT,
  BZSM03 TEXT,
  SJYSXM TEXT,
  BZSM04 TEXT,
  BZSM05 TEXT,
  BZSM06 TEXT,
  BZSM07 TEXT,
  BZSM08 TEXT,
  XMHJ00 INT
);
CREATE SEQUENCE SQ_BM_YYSFTJ_ID0000;

-- Insurance interface log: request and reply steps around pre-settlement and settlement.
CREATE TABLE BM_YBJKRZ (
  ID0000 BIGINT PRIMARY KEY,
  BRID00 TEXT,
  GHH000 TEXT,
  BRXM00 TEXT,
  CZLX00 TEXT,
  JKLX00 TEXT,
  CZZT00 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  CZYXM0 TEXT,
  JKNR00 TEXT,
  JZDH00 TEXT,
  MZLX00 TEXT
);
CREATE SEQUENCE SQ_BM_YBJKRZ_ID0000;

-- Drug classes of prescriptions (YF_MZCF00.YPDLBH).
CREATE TABLE BM_YPLB00 (
  LBBH00 TEXT PRIMARY KEY,
  LBMC00 TEXT
);

-- Registration classes; GHQXBZ what may be charged: 0 all, 1 no prescriptions, 2 no slips, 3 nothing.
CREATE TABLE BM_GHLBB0 (
  LBBH00 INT PRIMARY KEY,
  LBMC00 TEXT,
  GHQXBZ INT DEFAULT 0,
  SFYX00 TEXT,
  YSZJDJ TEXT,
  PY0000 TEXT,
  WB0000 TEXT
);
CREATE SEQUENCE SQ_BM_GHLBB0_LBBH00;

-- The insurer's special diseases (chronic and serious illnesses settled by their own rules) of
-- each insurance centre class; TSBZFL the disease's class.
-- The drugs a special disease's insurance pays for; a disease without rows limits nothing.
CREATE TABLE BM_TSBZYP (
  TSBZBH TEXT NOT NULL,
  YPNM00 BIGINT NOT NULL
);

CREATE TABLE BM_TSBZB0 (
  BH0000 TEXT NOT NULL,
  MC0000 TEXT,
  YBZXLB TEXT,
  TSBZFL TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT
);

-- Public-medical certificates (公医证): the certificate number, its holder and whether it is
-- still valid (SFYX00 'Y'). The registration check runs only while the table has rows.
CREATE TABLE BM_GYZHB0 (
  GFZH00 TEXT PRIMARY KEY,
  XM0000 TEXT,
  DWMC00 TEXT,
  SFYX00 TEXT DEFAULT 'Y'
);

-- Treatment (medical-technology) items: DLKSZX 'Y' the ordering department executes it itself,
-- ZXKS00 its fixed executing department, GDXMBZ 'Y' a fixed sub-item, SFYXSQ 'N' not orderable,
-- LBBZ00 0 a class row, 1 an item row whose LBBH00 names its class row (and its BM_ZLXMLB class).
CREATE TABLE BM_ZLZD00 (
  ZLXMID BIGINT PRIMARY KEY,
  ZLXMBH TEXT,
  ZLXMJC TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  DLKSZX TEXT DEFAULT 'N',
  ZXKS00 INT DEFAULT 0,
  GDXMBZ TEXT DEFAULT 'N',
  SFYXSQ TEXT DEFAULT 'Y',
  JGDW00 TEXT,
  CKZ000 TEXT,
  BBID00 INT,
  ZYZBID INT,
  FYID00 TEXT DEFAULT '0',
  LBBZ00 INT DEFAULT 1,
  LBBH00 BIGINT
);

-- Classes of treatment items (the settlement names an order's class by them).
CREATE TABLE BM_ZLXMLB (
  LBBH00 BIGINT PRIMARY KEY,
  LBMC00 TEXT
);

-- The sub-items an item is made of (SJXMID the item, ZXMID0 the sub-item).
CREATE TABLE BM_ZLXMMX (
  SJXMID BIGINT NOT NULL,
  ZXMID0 BIGINT NOT NULL,
  PRIMARY KEY (SJXMID, ZXMID0)
);

-- The charge items a treatment item is charged with, SFCS00 times per unit ordered.
CREATE TABLE BM_ZLXMSF (
  ZLXMID BIGINT NOT NULL,
  SFXMID BIGINT NOT NULL,
  SFCS00 QTY DEFAULT 1,
  PRIMARY KEY (ZLXMID, SFXMID)
);

-- Site and description phrases of an order.
CREATE TABLE BM_ZDMS00 (
  ZDMSH0 TEXT PRIMARY KEY,
  ZDMSMC TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT
);

-- Clinic periods of the day; an end before the start runs past midnight.
CREATE TABLE BM_MZSJB0 (
  MZSJID INT PRIMARY KEY,
  MZSJ00 TEXT,
  KSSJ00 TEXT,
  JSSJ00 TEXT,
  SFYX00 TEXT DEFAULT 'Y'
);
CREATE SEQUENCE SQ_BM_MZSJB0_MZSJID;

-- Specialties a doctor may see patients under.
CREATE TABLE BM_ZKMC00 (
  ZKBM00 INT PRIMARY KEY,
  ZKMC00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT
);

-- The charge items a registration of a class costs; SFYY00 "Y" rows serve appointments, YDJM00 "Y"
-- rows are waived under the elderly privilege.
CREATE TABLE BM_GHFXM0 (
  GHFID0 BIGINT PRIMARY KEY,
  LBBH00 INT NOT NULL,
  ZLXMID BIGINT NOT NULL,
  SFYY00 TEXT DEFAULT 'N',
  YDJM00 TEXT DEFAULT 'N'
);
CREATE SEQUENCE SQ_BM_GHFXM0_GHFID0;

-- Treatment items that belong to a registration class, as its fee items do.
CREATE TABLE BM_GHXMDY (
  LBBH00 INT NOT NULL,
  ZLXMID BIGINT NOT NULL
);

-- Registration surcharges: an extra charge item of a visit kind (FJBRLB "0" first, "1" return
-- visit) and class, in one department or, with FJGHKS null, in every department.
CREATE TABLE BM_FJGHF0 (
  FJID00 BIGINT PRIMARY KEY,
  FJBRLB TEXT NOT NULL,
  FJGHLB INT NOT NULL,
  FJGHKS INT,
  FJFFBH BIGINT NOT NULL,
  FYID00 TEXT
);
CREATE SEQUENCE SQ_BM_FJGHF0_FJID00;

-- Exception records: unfinished insurance charges and wallet payments credited afterwards
-- (CFXMS0 -1; CZLB00 '4' credited, '5' found credited already).
CREATE TABLE BM_YBYCJL (
  JLID00 TEXT PRIMARY KEY,
  BRID00 BIGINT,
  BRXM00 TEXT,
  YBKH00 TEXT,
  CFXMS0 INT,
  HJJE00 MONEY,
  CZLB00 TEXT,
  FSCZY0 BIGINT,
  FSRQ00 TEXT,
  FSSJ00 TEXT,
  CLCZY0 BIGINT
);
CREATE SEQUENCE SQ_BM_YBYCJL_JLID00;

-- Operators' accounts in the outside invoicing system (PWS000 in the legacy password encoding).
CREATE TABLE BM_KPYHDY (
  XKH000 TEXT NOT NULL,
  SYZT00 TEXT DEFAULT '1',
  USER00 TEXT,
  TZH000 TEXT,
  PWS000 TEXT
);

-- Area codes of the insurance replies and the sub-centre each belongs to.
CREATE TABLE BM_DQFZX0 (
  XZQH00 TEXT PRIMARY KEY,
  DQMC00 TEXT,
  FZXMC0 TEXT
);

-- Insurance request work rows: the lines of one request (ID0000 from SQ_SF_TEMP00_ID0000) and
-- their invoice-item sums; the _TEMP01 copies hold the cashier's choice of lines (JSBZ00 for a
-- settlement, YJSBZ0 for the other sends).
CREATE TABLE BM_SFCFMX_TEMP00 (
  ID0000 BIGINT NOT NULL,
  XMBH00 TEXT,
  SFYB00 TEXT,
  FPXMMC TEXT,
  XMMC00 TEXT,
  XMGG00 TEXT,
  XMDW00 TEXT,
  XMDJ00 MONEY4,
  XMSL00 MONEY4,
  XMJE00 MONEY,
  YSXM00 TEXT,
  ZFBL00 MONEY4,
  SFXMID TEXT,
  YPTS00 TEXT,
  YPPL00 TEXT,
  YPYL00 TEXT,
  YSZJHM TEXT
);
CREATE INDEX BM_SFCFMX_TEMP00_ID ON BM_SFCFMX_TEMP00 (ID0000);
CREATE SEQUENCE SQ_SF_TEMP00_ID0000;
CREATE TABLE BM_SFCF00_TEMP00 (
  ID0000 BIGINT NOT NULL,
  NAME00 TEXT,
  VALUE0 MONEY,
  BZ0000 TEXT
);
CREATE TABLE BM_SFCFMX_TEMP01 (
  ID0000 BIGINT NOT NULL,
  XMBH00 TEXT,
  SFYB00 TEXT,
  FPXMMC TEXT,
  XMMC00 TEXT,
  XMGG00 TEXT,
  XMDW00 TEXT,
  XMDJ00 MONEY4,
  XMSL00 MONEY4,
  XMJE00 MONEY,
  YSXM00 TEXT,
  ZFBL00 MONEY4,
  SFXMID TEXT,
  YPTS00 TEXT,
  YPPL00 TEXT,
  YPYL00 TEXT,
  YSZJHM TEXT,
  JSBZ00 INT NOT NULL DEFAULT 0,
  YJSBZ0 INT NOT NULL DEFAULT 0
);
CREATE INDEX BM_SFCFMX_TEMP01_ID ON BM_SFCFMX_TEMP01 (ID0000);
CREATE TABLE BM_SFCF00_TEMP01 (
  ID0000 BIGINT NOT NULL,
  NAME00 TEXT,
  VALUE0 MONEY,
  BZ0000 TEXT
);

-- Insurance settlements of the outpatient desk: one row per settlement the insurer made
-- (JSZT00 '1'), with its shares; a reversal is a row of its own.
CREATE TABLE BM_YBJS00 (
  JSID00 BIGINT PRIMARY KEY,
  CZLBMC TEXT,
  MZZYBZ TEXT,
  JSZT00 TEXT,
  BRID00 BIGINT,
  YBDJH0 TEXT,
  JZDH00 BIGINT,
  DJH000 BIGINT,
  YBLB00 TEXT,
  ZFJE00 MONEY,
  TCJJZF MONEY,
  GRZHZF MONEY,
  YBXJZF MONEY,
  SBTJJE MONEY,
  SBZHJE MONEY,
  JJZFE0 MONEY,
  SYBXZF MONEY,
  GWYBZ0 MONEY,
  SBZFE0 MONEY,
  BJZFE0 MONEY,
  FYBJE0 MONEY,
  YLZFJE MONEY,
  CFDXJE MONEY,
  YBZHYE MONEY,
  BCKBCS INT,
  YBJZRQ TEXT,
  YBJZSJ TEXT,
  TSBZBH TEXT,
  BJJBIE TEXT,
  YBSM06 TEXT
);
CREATE SEQUENCE SQ_BM_YBJS00_JSID00;

-- Dose frequencies with the insurer's code, and the insurer's invoice items by name.
CREATE TABLE BM_PC0000 (
  PCMC00 TEXT PRIMARY KEY,
  YBPCBM TEXT
);
CREATE TABLE BM_YBFPXM (
  BH0000 TEXT,
  XMMC00 TEXT
);

-- Report scratch rows: the rows of one statistics run share the batch ID0000 and are read in
-- XH0000 order; each report gives the numbered columns its own meaning.
CREATE TABLE BM_GHKSTJ (
  ID0000 BIGINT NOT NULL,
  XH0000 INT,
  GHRQ00 TEXT,
  GHKS00 MONEY,
  GHKS01 MONEY,
  GHKS02 MONEY,
  GHKS03 MONEY,
  GHKS04 MONEY,
  GHKS05 MONEY,
  GHKS06 MONEY,
  GHKS07 MONEY,
  GHKS08 MONEY,
  GHKS09 MONEY,
  GHKS10 MONEY,
  GHKS11 MONEY,
  GHKS12 MONEY,
  GHKS13 MONEY,
  GHKS14 MONEY,
  GHKS15 MONEY,
  GHKS16 MONEY,
  GHKS17 MONEY,
  GHKS18 MONEY,
  GHKS19 MONEY,
  GHKS20 MONEY,
  GHKS21 MONEY,
  GHKS22 MONEY,
  GHKS23 MONEY,
  GHKS24 MONEY,
  GHKS25 MONEY,
  GHKS26 MONEY,
  GHKS27 MONEY,
  GHKS28 MONEY,
  GHKS29 MONEY,
  GHKS30 MONEY,
  GHKS31 MONEY,
  GHKS32 MONEY,
  GHKS33 MONEY,
  GHKS34 MONEY,
  GHKS35 MONEY,
  GHKS36 MONEY,
  GHKS37 MONEY,
  GHKS38 MONEY,
  GHKS39 MONEY,
  GHKS40 MONEY,
  GHKS41 MONEY,
  GHKS42 MONEY,
  GHKS43 MONEY,
  GHKS44 MONEY,
  GHKS45 MONEY,
  GHKS46 MONEY,
  GHKS47 MONEY,
  GHKS48 MONEY,
  GHKS49 MONEY,
  GHKS50 MONEY,
  GHKS51 MONEY,
  GHKS52 MONEY,
  GHKS53 MONEY,
  GHKS54 MONEY,
  GHKS55 MONEY,
  GHKS56 MONEY,
  GHKS57 MONEY,
  GHKS58 MONEY,
  GHKS59 MONEY,
  GHKS60 MONEY,
  GHKS61 MONEY,
  GHKS62 MONEY,
  GHKS63 MONEY,
  GHKS64 MONEY,
  GHKS65 MONEY,
  GHKS66 MONEY,
  GHKS67 MONEY,
  GHKS68 MONEY,
  GHKS69 MONEY,
  GHKS70 MONEY,
  GHKS71 MONEY,
  GHKS72 MONEY,
  GHKS73 MONEY,
  GHKS74 MONEY,
  GHKS75 MONEY,
  GHKS76 MONEY,
  GHKS77 MONEY,
  GHKS78 MONEY,
  GHKS79 MONEY,
  GHKS80 MONEY,
  GHKS81 MONEY,
  GHKS82 MONEY,
  GHKS83 MONEY,
  GHKS84 MONEY,
  GHKS85 MONEY,
  GHKS86 MONEY,
  GHKS87 MONEY,
  GHKS88 MONEY,
  GHKS89 MONEY,
  GHKS90 MONEY,
  GHKS91 MONEY,
  GHKS92 MONEY,
  GHKS93 MONEY,
  GHKS94 MONEY,
  GHKS95 MONEY,
  GHKS96 MONEY,
  GHKS97 MONEY,
  GHKS98 MONEY,
  GHKS99 MONEY,
  XMHJ00 MONEY,
  DYID00 BIGINT,
  BEIZHU TEXT,
  BEIZH1 TEXT,
  BEIZH2 TEXT,
  BEIZH3 TEXT
);
CREATE INDEX IX_BM_GHKSTJ_ID0000 ON BM_GHKSTJ (ID0000);
CREATE SEQUENCE SQ_BM_GHKSTJ_ID0000;

-- Captions of a batch's numbered columns (BH0000 "01" for GHKS01).
CREATE TABLE BM_GHKSTJ_KSDY00 (
  ID0000 BIGINT NOT NULL,
  BH0000 TEXT NOT NULL,
  GHKSMC TEXT,
  PRIMARY KEY (ID0000, BH0000)
);

-- Accounting-format items of a hand-in sheet; item "07" is the amount handed in.
CREATE TABLE BM_JKKJMX (
  JKDH00 BIGINT NOT NULL,
  XMBH00 TEXT NOT NULL,
  XMJE00 MONEY,
  PRIMARY KEY (JKDH00, XMBH00)
);

-- Item lines of a hand-in sheet's daily report (BZ0000 "0").
CREATE TABLE BM_JKMXB0 (
  JKDH00 BIGINT NOT NULL,
  BZ0000 TEXT,
  XMMC00 TEXT,
  XMJE00 MONEY
);
CREATE INDEX IX_BM_JKMXB0_JKDH00 ON BM_JKMXB0 (JKDH00);

-- Confirmations of hand-in sheets, at most one per sheet; written only by SP_SF_JKQR00.
CREATE TABLE BM_JKQR00 (
  JKDH00 BIGINT PRIMARY KEY,
  QRRQ00 TEXT,
  QRSJ00 TEXT,
  QRRY00 INT,
  QRRYXM TEXT
);

-- Write-offs of used receipt runs (PJLYID 0: recorded by the finance office, not from a book);
-- written only by SP_SF_PJHX00.
CREATE TABLE BM_PJHXMX (
  PJHXID BIGINT PRIMARY KEY,
  PJLYID BIGINT NOT NULL DEFAULT 0,
  PJLXBM TEXT,
  PJLXMC TEXT,
  PJSYR0 INT,
  PJQZMC TEXT,
  PJQSH0 TEXT,
  PJZZH0 TEXT,
  PJZS00 INT,
  ZJE000 MONEY,
  YXPJZS INT,
  YXPJJE MONEY,
  ZFPJZS INT,
  ZFPJJE MONEY,
  XTSYBZ TEXT DEFAULT '0',
  CZY000 INT,
  CZRQ00 TEXT,
  SYKSRQ TEXT,
  SYJSRQ TEXT
);
CREATE SEQUENCE SQ_BM_PJHXMX_HXID;

-- Account items; 31 to 34 are the fee lines of the Guangzhou invoice.
CREATE TABLE BM_CWKM00 (
  CWKMID INT PRIMARY KEY,
  CWKMMC TEXT
);

-- Departments open to the staff and continuing-visit registration classes; YQBZ00 1 in use, 0 stopped.
CREATE TABLE BM_ZGLBKS (
  KSGHID BIGINT PRIMARY KEY,
  BMBH00 INT,
  BMMC00 TEXT,
  LBBH00 INT,
  LBMC00 TEXT,
  YQBZ00 INT NOT NULL DEFAULT 1
);
CREATE SEQUENCE SQ_BM_KSGHDY_KSGHID;

-- A patient's account linked to a self-pay patient's, valid from QYRQ00/QYSJ00 to TZRQ00/TZSJ00.
CREATE TABLE BM_BRXTB0 (
  BRID00 BIGINT NOT NULL,
  ZFBRID BIGINT NOT NULL,
  QYRQ00 TEXT,
  QYSJ00 TEXT,
  TZRQ00 TEXT,
  TZSJ00 TEXT
);

-- The address dictionary of the address picker.
CREATE TABLE BM_XS0000 (
  BH0000 TEXT PRIMARY KEY,
  PYSM00 TEXT,
  WBSM00 TEXT,
  MC0000 TEXT,
  BZ0000 TEXT
);

-- The settlement an insurance send run's chosen lines went with (the item selection's run).
CREATE TABLE BM_SFCF00_BRFY00 (
  ID0000 BIGINT NOT NULL,
  JZDH00 BIGINT
);

-- Account patients of contracted units: the account number, period and limit of one patient's
-- charges booked to his unit.
CREATE TABLE BM_JZBRB0 (
  JZBRID BIGINT PRIMARY KEY,
  BRID00 BIGINT NOT NULL,
  TYDWID BIGINT,
  BRGFZH TEXT,
  KSRQ00 TEXT,
  JSRQ00 TEXT,
  JZSX00 MONEY,
  DBRBH0 BIGINT,
  DBRXM0 TEXT,
  GX0000 TEXT,
  BZ0000 TEXT,
  SFYX00 TEXT DEFAULT 'Y',
  CZY000 BIGINT,
  CZYXM0 TEXT,
  CZRQ00 TEXT
);
CREATE SEQUENCE SQ_BM_JZBRB0_JZBRID;
CREATE SEQUENCE SQ_BM_TYDWB0_DWID00;

-- Self-pay ratios of invoice items for a fee class, insurance centre class and patient class,
-- outpatient ("1"), inpatient ("2") or both ("3"); all six columns together are the row.
CREATE TABLE BM_TYJZBL (
  FBBH00 INT,
  YBZXLB TEXT,
  YBBRLB TEXT,
  FPXMID INT,
  ZFBL00 QTY,
  MZZYBZ TEXT
);

-- Batches of blank cards the card keeper (CZY000) handed to a cashier (ICSYR0).
CREATE TABLE BM_ICLYQK (
  ICLYID BIGINT PRIMARY KEY,
  ICQSH0 TEXT,
  ICZZH0 TEXT,
  ICKLYS INT,
  ICFFRQ TEXT,
  ICSYR0 INT,
  CZY000 INT
);
CREATE SEQUENCE SQ_BM_ICLYQK_ICLYID;

-- Accounting items that get a treatment slip, with the serial of the next slip, and the charge
-- items that belong to each.
CREATE TABLE BM_YYHSXM (
  BH0000 TEXT PRIMARY KEY,
  HXXMMC TEXT,
  XMXLH0 BIGINT NOT NULL DEFAULT 1
);
CREATE TABLE BM_YYHSXMMX (
  SFXMID BIGINT PRIMARY KEY,
  BH0000 TEXT NOT NULL
);

-- The lines of one prescription list, collected by SP_SF_MZCFQD_TEMPTJ under one ID0000.
CREATE TABLE BM_MZCFQD_TEMP00 (
  ID0000 BIGINT NOT NULL,
  DYID00 INT NOT NULL,
  FYCK00 TEXT,
  BRXX00 TEXT,
  MC0000 TEXT,
  SL0000 TEXT,
  BZ0000 TEXT,
  BZ0001 TEXT,
  DJ0000 TEXT,
  JE0000 TEXT
);
CREATE SEQUENCE SQ_BM_MZCFQD_TEMP00_ID0000;
