-- What of a settled visit goes to the residents' health-record system: one row per settlement,
-- written by the closing call of SP_JK_MZZYSC (the line marks live on SF_JZMX00.JKJKBZ).
CREATE TABLE JK_MZZYSC (
  JZDH00 BIGINT PRIMARY KEY,
  MZZYID BIGINT,
  BRID00 BIGINT,
  MZZYBZ TEXT,
  JZSCBZ TEXT,
  BRSCBZ TEXT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
