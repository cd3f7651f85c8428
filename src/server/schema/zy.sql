-- Inpatient stays as the outpatient side reads them: a stay without a discharge date (CYRQ00) is
-- current.
CREATE TABLE ZY_BRXXB0 (
  ZYID00 BIGINT PRIMARY KEY,
  BRID00 BIGINT NOT NULL,
  RYRQ00 TEXT,
  CYRQ00 TEXT
);
CREATE INDEX IX_ZY_BRXXB0_BRID00 ON ZY_BRXXB0 (BRID00);
