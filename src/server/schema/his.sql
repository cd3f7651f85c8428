-- The Guangzhou insurer's exchange database, reached through the alias of ybjklogin.ini. The
-- insurer's client writes the visit registrations and the settlements, the workstation the charge
-- items; DRBZ is each row's state: 0 written and not taken, 1 taken, 2 given back or voided.
-- RYRQ and JSRQ are "YYYYMMDD" texts, JSRQ followed by " HH:NN:SS".
CREATE TABLE HIS_MZDJ (
  JYDJH TEXT PRIMARY KEY,
  XM TEXT,
  XB TEXT,
  RYLB TEXT,
  BQDM TEXT,
  RYRQ TEXT,
  GMSFHM TEXT,
  DWMC TEXT,
  JZLB TEXT,
  DRBZ INT NOT NULL DEFAULT 0,
  BZ2 TEXT
);

CREATE TABLE HIS_ZYDJ (
  JYDJH TEXT PRIMARY KEY,
  XM TEXT,
  XB TEXT,
  RYLB TEXT,
  BQDM TEXT,
  RYRQ TEXT,
  GMSFHM TEXT,
  DWMC TEXT,
  JZLB TEXT,
  DRBZ INT NOT NULL DEFAULT 0,
  BZ2 TEXT
);

-- One row per call of the item procedure; XMXH numbers the visit's rows over every state.
CREATE TABLE HIS_MZXM (
  JYDJH TEXT NOT NULL,
  XMXH INT NOT NULL,
  XMBH TEXT,
  XMMC TEXT,
  FLDM INT,
  YPGG TEXT,
  YPJX TEXT,
  JG MONEY4,
  MCYL QTY,
  JE MONEY,
  BZ1 TEXT,
  BZ2 TEXT,
  BZ3 TEXT,
  YPLY TEXT,
  DRBZ INT NOT NULL DEFAULT 0,
  PRIMARY KEY (JYDJH, XMXH)
);

CREATE TABLE HIS_CFXM (
  JYDJH TEXT NOT NULL,
  XMXH INT NOT NULL,
  XMBH TEXT,
  XMMC TEXT,
  FLDM INT,
  YPGG TEXT,
  YPJX TEXT,
  JG MONEY4,
  MCYL QTY,
  JE MONEY,
  BZ1 TEXT,
  BZ2 TEXT,
  BZ3 TEXT,
  YPLY TEXT,
  DRBZ INT NOT NULL DEFAULT 0,
  PRIMARY KEY (JYDJH, XMXH)
);

-- A later settlement of a visit has a higher FYPC; a refund has a negative ZYZJE.
CREATE TABLE HIS_MZJS (
  JYDJH TEXT NOT NULL,
  FYPC BIGINT NOT NULL,
  ZYZJE MONEY,
  SBZFJE MONEY,
  GRZFJE3 MONEY,
  YYFDJE MONEY,
  JSRQ TEXT,
  DRBZ INT NOT NULL DEFAULT 0,
  PRIMARY KEY (JYDJH, FYPC)
);

CREATE TABLE HIS_FYJS (
  JYDJH TEXT NOT NULL,
  FYPC BIGINT NOT NULL,
  ZYZJE MONEY,
  SBZFJE MONEY,
  GRZFJE3 MONEY,
  YYFDJE MONEY,
  JSRQ TEXT,
  DRBZ INT NOT NULL DEFAULT 0,
  PRIMARY KEY (JYDJH, FYPC)
);
