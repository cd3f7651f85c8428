-- Web-appointment platform: the bookings it writes, each against a schedule row, checked in by
-- the registration desk (BDCZY0, BDRQ00, BDSJ00).
CREATE TABLE IK_YYGHXX (
  ID TEXT PRIMARY KEY,
  YSPBID BIGINT,
  YYRQ00 TEXT,
  BDCZY0 TEXT,
  BDRQ00 TEXT,
  BDSJ00 TEXT,
  -- the booking's key, appointment patient and vendor on the platform
  MANID0 TEXT,
  YYID00 BIGINT,
  GHCJ00 TEXT
);

-- Appointment patients: one row per booking that reached the hospital, from the platform (ID its
-- IK_YYGHXX row) or entered without one (ID "0"). MANID0 is the booking key, CARDID the
-- appointment number, MID000 the treatment card, GHHBID the dated number table booked on,
-- TIMESPANDESC the slot text (characters 7 to 11 its end, "hh:mm"), ORDERFLAG "1" an appointment
-- (otherwise an early number), YYXZTS the booking's state text (blank or "未报到" may be taken).
CREATE TABLE SF_YYBRB0 (
  YYID00 BIGINT PRIMARY KEY,
  ID TEXT DEFAULT '0',
  MANID0 TEXT,
  CARDID BIGINT,
  NAMES0 TEXT,
  SEX000 TEXT,
  BIRTHDAY TEXT,
  CONTACTTEL TEXT,
  IDCARD TEXT,
  ADDRESS TEXT,
  CUSTODIAN TEXT,
  BRPYSM TEXT,
  BRWBSM TEXT,
  BRBLH0 TEXT,
  MID000 TEXT,
  GHRQ00 TEXT,
  TIMESPANDESC TEXT,
  REGDATE TEXT,
  GHHBID BIGINT,
  ORDERFLAG TEXT,
  YYXZTS TEXT,
  GHCJ00 TEXT,
  BDCZY0 TEXT,
  BDRQ00 TEXT,
  BDSJ00 TEXT
);
CREATE SEQUENCE SQ_SF_YYBRB0_YYID00;
CREATE INDEX IX_SF_YYBRB0_GHRQ00 ON SF_YYBRB0 (GHRQ00);
