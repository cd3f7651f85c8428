-- Web-appointment platform: the bookings it writes, each against a schedule row, checked in by
-- the registration desk (BDCZY0, BDRQ00, BDSJ00).
CREATE TABLE IK_YYGHXX (
  ID TEXT PRIMARY KEY,
  YSPBID BIGINT,
  YYRQ00 TEXT,
  BDCZY0 TEXT,
  BDRQ00 TEXT,
  BDSJ00 TEXT
);
