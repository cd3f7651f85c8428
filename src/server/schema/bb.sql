-- Integrated reports and their template kinds.

CREATE TABLE BB_MBLX00 (
  MBLX00 TEXT PRIMARY KEY,
  MBMC00 TEXT,
  MBBH00 INT
);

CREATE TABLE BB_FR3BB0 (
  BBID00 TEXT PRIMARY KEY,
  BBNAME TEXT,
  ZT0000 TEXT,
  MBLX00 TEXT,
  BBBH00 INT,
  SQLLX0 TEXT,
  YCLPRO TEXT,
  -- the report's layout: a print template of the program's own format (JSON text)
  BBDATA TEXT
);

-- A report's parameters: what the operator enters, system values and the pre-processing result.
CREATE TABLE BB_CSMX00 (
  BBID00 TEXT NOT NULL,
  XH0000 INT NOT NULL,
  WBXH00 INT,
  CSMC00 TEXT,
  CSWBMC TEXT,
  CSBJLX INT,
  CSZLX0 INT,
  CSZSQL TEXT,
  SFXTCS TEXT,
  SFBT00 TEXT,
  NAME00 TEXT
);

-- A report's SQL in pieces, joined in XH0000 order.
CREATE TABLE BB_SQL000 (
  BBID00 TEXT NOT NULL,
  XH0000 INT NOT NULL,
  SQL000 TEXT
);

-- The parameters of a report's pre-processing procedure.
CREATE TABLE BB_YCLPCS (
  BBID00 TEXT NOT NULL,
  XH0000 INT NOT NULL,
  CSMC00 TEXT,
  OUTBZ0 TEXT,
  CSLX00 TEXT,
  CSZ000 TEXT
);
