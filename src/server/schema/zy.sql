-- Inpatient stays as the outpatient side reads them: a stay without a discharge date (CYRQ00) is
-- current.
CREATE TABLE ZY_BRXXB0 (
  ZYID00 BIGINT PRIMARY KEY,
  BRID00 BIGINT NOT NULL,
  RYRQ00 TEXT,
  CYRQ00 TEXT
);
CREATE INDEX IX_ZY_BRXXB0_BRID00 ON ZY_BRXXB0 (BRID00);

-- Staff who may approve guarantees (BZ0000 "1") or allowed arrears ("2"). DBKLHX is the
-- approver's password hash; DBKL00 the older encoded form, still compared, never decoded.
CREATE TABLE ZY_DBQXB0 (
  YGBH00 BIGINT NOT NULL,
  BZ0000 TEXT NOT NULL,
  DBKL00 TEXT,
  DBKLHX TEXT,
  PRIMARY KEY (YGBH00, BZ0000)
);

-- Inpatient settlements as the insurance declaration reads them: the same payment parts as the
-- outpatient settlements (SF_JZB000).
CREATE TABLE ZY_JZB000 (
  JZDH00 BIGINT PRIMARY KEY,
  CXJZDH BIGINT NOT NULL DEFAULT 0,
  BRID00 BIGINT,
  JZRQ00 TEXT,
  JZSJ00 TEXT,
  JZY000 INT,
  YBLB00 TEXT,
  YBDJH0 TEXT,
  HJJE00 MONEY,
  BRZJE0 MONEY,
  ZFJE00 MONEY,
  TCJJZF MONEY,
  GRZHZF MONEY,
  SBGRZH MONEY,
  SBTCJJ MONEY,
  JJZFE0 MONEY,
  YBXJZF MONEY,
  YLZFJE MONEY,
  GWYBZ0 MONEY,
  SYBXZF MONEY,
  FYBJE0 MONEY,
  YBYL11 MONEY,
  YBYL13 MONEY
);
-- Inpatient fee lines and the share (BZ0000) of each that a settlement settled.
CREATE TABLE ZY_FYMX00 (
  MXID00 BIGINT PRIMARY KEY,
  BRID00 BIGINT,
  XMBH00 BIGINT,
  XMMC00 TEXT,
  HJJE00 MONEY
);
CREATE TABLE ZY_JZMXXM (
  JZDH00 BIGINT NOT NULL,
  MXID00 BIGINT NOT NULL,
  BZ0000 QTY
);
