-- Outpatient prescription headers. CFZT00 '0' uncharged; BCCFH0 set on a correcting prescription;
-- SFXJJZ '1' while a cash bill holds it; ZYDJS0 decoctions asked for, ZYMRCS their daily times;
-- TSBZBH the insurer's special disease the prescription was written under.
CREATE TABLE YF_MZCF00 (
  CFLSH0 TEXT PRIMARY KEY,
  SFXJJZ TEXT DEFAULT '0',
  BCCFH0 TEXT,
  CFZT00 TEXT DEFAULT '0',
  BRID00 BIGINT,
  GHID00 BIGINT,
  GHH000 TEXT,
  BRXM00 TEXT,
  XB0000 TEXT,
  ZYDJS0 INT DEFAULT 0,
  ZYMRCS INT DEFAULT 0,
  YPDLBH TEXT,
  YFBMBH INT,
  YSGZH0 INT,
  YSXM00 TEXT,
  SRRQ00 TEXT,
  CFZJE0 MONEY,
  SRSJ00 TEXT,
  ZYDJFY MONEY,
  DJH000 BIGINT,
  THBZ00 TEXT,
  TSBZBH TEXT,
  SFCKBH INT,
  SFKSLY TEXT DEFAULT 'N',
  -- where it was written (CFSRBZ '2' the charge desk, '0' the doctor station), the doctor's and the
  -- registration's departments, the herbal doses, the entering operator and the nature (CFXZ00 '0'..'3')
  CSRQ00 TEXT,
  CFSRBZ TEXT,
  SSKS00 INT,
  GHKS00 INT,
  ZYTS00 INT DEFAULT 1,
  CZY000 INT,
  CFXZ00 TEXT DEFAULT '0',
  -- a charge document attached to the prescription's own (its items get treatment slips with it)
  FJFDJH BIGINT,
  -- when the pharmacy dispensed it
  FYRQ00 TEXT,
  FYSJ00 TEXT
);
-- A charge looks up the open prescriptions of its patient and of its visit.
CREATE INDEX IX_YF_MZCF00_BRID00 ON YF_MZCF00 (BRID00);
CREATE INDEX IX_YF_MZCF00_GHID00 ON YF_MZCF00 (GHID00);

-- Prescription lines; YPNM00 is the drug's charge item. PSJG00 is the skin test of a drug that
-- needs one: NULL none needed, '0' negative, '1' allergic, '9' not done yet.
CREATE TABLE YF_MZCFMX (
  CFID00 BIGINT PRIMARY KEY,
  CFLSH0 TEXT NOT NULL,
  YPNM00 BIGINT,
  YPMC00 TEXT,
  YPGG00 TEXT,
  CFDW00 TEXT,
  LSDJ00 MONEY4,
  YPZSL0 QTY,
  ZFBL00 QTY,
  GFJE00 MONEY,
  QZFJE0 MONEY,
  JZJE00 MONEY,
  THBZ00 TEXT DEFAULT '0',
  PSJG00 TEXT,
  YYSJ00 TEXT,
  YYSJDW TEXT,
  CSL000 TEXT,
  JLDW00 TEXT,
  PCMC00 TEXT,
  YPDLBH TEXT,
  ZHL000 QTY,
  -- 'Y': a drug the patient brought himself, never billed
  SFZBY0 TEXT DEFAULT 'N',
  -- purchase and further prices of one unit of the line, and its insurance class ('7' none)
  GJDJ00 MONEY4,
  PFDJ00 MONEY4,
  YBLB00 TEXT,
  -- the line's group and its usage texts; CXBZ00 'Z' a line that may still be refunded
  ZB0000 TEXT,
  YFSMMC TEXT,
  YPYFMC TEXT,
  ZJYFMC TEXT,
  XMYFMC TEXT,
  ZQCD00 TEXT,
  CXBZ00 TEXT DEFAULT 'Z'
);
CREATE SEQUENCE SQ_YS_CFMX00_CFID00;
CREATE INDEX IX_YF_MZCFMX_CFLSH0 ON YF_MZCFMX (CFLSH0);
-- Other names of a drug, one row a name.
CREATE TABLE BM_YPBM00 (
  YPNM00 BIGINT NOT NULL,
  BMMC00 TEXT NOT NULL
);
CREATE INDEX IX_BM_YPBM00_YPNM00 ON BM_YPBM00 (YPNM00);
-- Pharmacy stock: the retail price per stock unit of each pharmacy.
CREATE TABLE YF_YPKCXX (
  YFBMBH BIGINT NOT NULL,
  YPNM00 BIGINT NOT NULL,
  LSDJ00 MONEY4,
  YKKCSL QTY,
  PRIMARY KEY (YFBMBH, YPNM00)
);

-- Pharmacy queue rows of a prescription; PHBZ00 '3' once its invoice has printed.
CREATE TABLE YF_CFDL00 (
  DLXH00 BIGINT PRIMARY KEY,
  CFLSH0 TEXT,
  YFMC00 TEXT,
  CKMC00 TEXT,
  FYDLXH INT,
  PHBZ00 TEXT DEFAULT '0',
  -- '0' while the entry waits for the pharmacy
  ZT0000 TEXT DEFAULT '0',
  -- when the pharmacy printed it, and whether it came back
  DYRQ00 TEXT,
  THBZ00 TEXT DEFAULT '0'
);

-- Numbers of the reversal prescriptions an item reversal or refund request writes.
CREATE SEQUENCE SQ_YF_MZCF00_CFLSH0;

-- The pharmacies' drug stock-taking lines and their sending to the insurer: YBFSBZ '1' sent,
-- '2' reversed, 'S' a send and 'C' a reversal under way (committed before the exchange, settled
-- after it or at the next start), with the flag it had before in FSZTBF.
CREATE TABLE YF_YPPD00 (
  PDID00 BIGINT PRIMARY KEY,
  PDRQ00 TEXT NOT NULL,
  YFBMBH INT,
  YPNM00 BIGINT,
  PDDW00 TEXT,
  PDDJ00 MONEY4,
  YPLSJ0 MONEY4,
  PDSL00 QTY,
  KCSL00 QTY,
  BZ0000 TEXT,
  YBFSBZ TEXT,
  YBFSSJ TEXT,
  FSCXSJ TEXT,
  FSZTBF TEXT
);
CREATE INDEX IX_YF_YPPD00_PDRQ00 ON YF_YPPD00 (PDRQ00);

-- Drug cabinet packages per pharmacy and cabinet: one package row (FLAG00 '1', the drug shown,
-- SL0000 its package quantity, SFSCYB '1' when the scheme takes it as its parts) and part rows
-- (FLAG00 '0', SL0000 per package quantity, LSJ000 an optional price over the drug's own).
CREATE TABLE YF_YPCF00 (
  YFBMBH INT NOT NULL,
  GZBH00 TEXT NOT NULL,
  YPNM00 BIGINT NOT NULL,
  FLAG00 TEXT NOT NULL DEFAULT '0',
  SFSCYB TEXT DEFAULT '0',
  SL0000 QTY,
  LSJ000 MONEY4
);
