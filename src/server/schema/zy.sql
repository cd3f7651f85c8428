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

-- What the inpatient system reports of its wards each day (RQ0000 "YYYYMMDD", BQBH00 the ward's
-- department): patients, NICU, level-one and special-level nursing, critically ill, deaths and
-- self-discharges.
CREATE TABLE ZY_GZRB00 (
  RQ0000 TEXT NOT NULL,
  BQBH00 INT NOT NULL,
  BRS000 INT DEFAULT 0,
  NICU00 INT DEFAULT 0,
  YJHL00 INT DEFAULT 0,
  TJHL00 INT DEFAULT 0,
  WZBR00 INT DEFAULT 0,
  SWRS00 INT DEFAULT 0,
  ZDCY00 INT DEFAULT 0,
  PRIMARY KEY (RQ0000, BQBH00)
);

-- The hospital's day summary the inpatient system keeps: admissions, discharges, the inpatient
-- average cost and the outpatient average cost of the day.
CREATE TABLE ZH_ZHRBXX (
  RQ0000 TEXT PRIMARY KEY,
  RYRS00 INT DEFAULT 0,
  CYRS00 INT DEFAULT 0,
  ZYHZRZ MONEY,
  MZPJFY MONEY
);

-- Operations as the surgery system keeps them: patient, start and end day, state, fee flag, grade.
CREATE TABLE SS_YW0000 (
  SSID00 BIGINT PRIMARY KEY,
  BRID00 BIGINT,
  SSQSRQ TEXT,
  SSJSRQ TEXT,
  SSZT00 TEXT,
  SSFYBZ TEXT,
  SSDJMC TEXT
);
