-- Cards of patients and employees.

CREATE TABLE IC_YHXX00 (
  ICKH00 TEXT PRIMARY KEY,
  ICKNBH TEXT,
  BRID00 BIGINT,
  YGBH00 INT,
  KMH000 TEXT,
  ZT0000 TEXT,
  ICKMM0 TEXT,
  ICKJE0 MONEY,
  SFDM00 TEXT,
  KLDH00 TEXT,
  ICKLB0 TEXT,
  ICKSX0 TEXT,
  SCBZ00 TEXT,
  -- the card password as salt and one-way hash; ICKWMM "Y" when the card has none (ICKMM0, the
  -- reversible form of older rows, is only read)
  ICKMMH TEXT,
  ICKWMM TEXT,
  FKRQ00 TEXT,
  FKCZY0 INT
);

-- Card kinds. "ALL", "YY-ALL", "YB-ALL" are list keywords and "CK", "JMCK" the magnetic kinds;
-- no reader ever reads them. SYBZ00 "0" is not in use, any other value is the sort order.
CREATE TABLE IC_KLDM00 (
  KLDH00 TEXT PRIMARY KEY,
  KLWBMC TEXT,
  KLLB00 TEXT,
  KHQZBH TEXT,
  SYBZ00 TEXT
);

-- Hospitals whose cards are accepted besides the own hospital's.
CREATE TABLE IC_YYID00 (
  YYID00 TEXT PRIMARY KEY,
  YYMC00 TEXT,
  BZ0000 TEXT
);

-- Insurance patient classes per fee class and scheme.
CREATE TABLE IC_YBBRLB (
  YBLB00 TEXT NOT NULL,
  FBBH00 INT,
  YBMC00 TEXT,
  YBZXLB TEXT,
  SFXNH0 TEXT,
  MRZFBL QTY,
  PXH000 INT,
  GYYB00 TEXT
);

-- Insurance cards the client reported in a state other than normal, per centre class; a card
-- leaves the list when a later swipe reports it normal again.
CREATE TABLE IC_YBHMD0 (
  YBZXLB TEXT,
  YBKH00 TEXT NOT NULL,
  YBID00 TEXT,
  XM0000 TEXT,
  ZT0000 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);

-- Card reader models offered by the card-reader settings; SYBZ00 0 not in use, else the order.
CREATE TABLE IC_KJDM00 (
  KJDH00 TEXT PRIMARY KEY,
  KJMC00 TEXT,
  SYBZ00 INT DEFAULT 1
);

-- Hospital card numbers given to recycled cards (SF_IC_ICKH00).
CREATE SEQUENCE SQ_IC_YHXX00_ICKH00;

-- Cards the one-card service issued for a patient whose local save has not yet stood: written and
-- committed before the local save, removed by the save that gives the card out; a row left behind
-- is offered to the next save of the same holder instead of issuing again.
CREATE TABLE IC_YKTFK0 (
  JLID00 BIGINT PRIMARY KEY,
  FLAG00 TEXT,
  BRXM00 TEXT,
  BRZJBH TEXT,
  ICKH00 TEXT,
  FKJGDM TEXT,
  CZY000 INT,
  RQ0000 TEXT,
  SJ0000 TEXT
);
CREATE SEQUENCE SQ_IC_YKTFK0_JLID00;

-- The card business journal: one row per operation on a card. YWCZ00 "1" a card given out (sold,
-- with its fee in FSJE00), "3" reported lost, "4" voided, "5" returned, "6" restored, "C" the old
-- card taken back at a change, "D" a void card taken back into the desk.
CREATE TABLE IC_YWLS00 (
  YWID00 BIGINT PRIMARY KEY,
  ICKH00 TEXT,
  YWCZ00 TEXT,
  FSJE00 MONEY,
  YGBH00 INT,
  BRID00 BIGINT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE SEQUENCE SQ_IC_YWLS00_YWID00;

-- Blank cards per cashier and day: brought forward, given out, taken back, received, left.
CREATE TABLE IC_ICYE00 (
  YGBH00 INT NOT NULL,
  CZRQ00 TEXT NOT NULL,
  SQYE00 INT DEFAULT 0,
  BQFS00 INT DEFAULT 0,
  BQTC00 INT DEFAULT 0,
  BQLICK INT DEFAULT 0,
  BQYE00 INT DEFAULT 0
);

-- A citizen card's renumbering begun at a card return: written in a save of its own before the
-- card service is called and removed by the save that books the new number, so a row left behind
-- is a renumbering whose outcome must be looked at (the service may have acted).
CREATE TABLE IC_SMKHHJL (
  JLID00 BIGINT PRIMARY KEY,
  ICKH00 TEXT NOT NULL,
  BRID00 BIGINT,
  XICKH0 TEXT,
  CZY000 BIGINT,
  CZYXM0 TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE SEQUENCE SQ_IC_SMKHHJL_JLID00;
