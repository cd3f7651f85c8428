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
  ZFFS00 INT
);
CREATE SEQUENCE SQ_SF_BRJFB0_DJH000;

-- Settlements; CXJZDH names the settlement a reversal reverses (0 none).
CREATE TABLE SF_JZB000 (
  JZDH00 BIGINT PRIMARY KEY,
  PJH000 BIGINT,
  CXJZDH BIGINT NOT NULL DEFAULT 0,
  BRID00 BIGINT,
  JZRQ00 TEXT,
  JZSJ00 TEXT
);

-- Receipt usage: one row per receipt number used; FZPJH0 is the settlement's main receipt.
CREATE TABLE SF_PJSYQK (
  PJH000 BIGINT PRIMARY KEY,
  FZPJH0 BIGINT,
  PJXH00 TEXT,
  PJZT00 TEXT
);
CREATE SEQUENCE SQ_SF_PJSYQK_PJH000;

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
  FBBH00 INT
);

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
  JKDH00 BIGINT NOT NULL DEFAULT 0
);
