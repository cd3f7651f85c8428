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
