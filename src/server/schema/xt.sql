-- System tables: systems, hospitals, parameters, rights and logs.

CREATE TABLE XT_YYXT00 (
  XTDM00 TEXT PRIMARY KEY,
  XTMC00 TEXT,
  DLFS00 TEXT,
  MMXSF0 TEXT,
  XTBB00 TEXT,
  BBXH00 TEXT,
  BMXZ00 TEXT
);

CREATE TABLE XT_YYXX00 (
  YYID00 TEXT PRIMARY KEY,
  YYQC00 TEXT,
  YYJC00 TEXT,
  FLAG00 TEXT,
  YYBZ10 TEXT,
  YYBZ20 TEXT,
  YYFZ00 TEXT
);

CREATE TABLE XT_DBMS00 (
  SJKYH0 TEXT,
  SYZT00 TEXT,
  SJKKL0 TEXT,
  SJKMM0 TEXT,
  DBBB00 TEXT
);

CREATE TABLE XT_ERROR0 (
  E_ID00 BIGINT PRIMARY KEY,
  E_YGBH INT,
  E_NAME TEXT,
  E_JSJ0 TEXT,
  E_XTDM TEXT,
  E_MSG0 TEXT
);
CREATE SEQUENCE SQ_XT_ERROR0_E_ID00;

CREATE TABLE XT_XTCS00 (
  NAME00 TEXT NOT NULL,
  VALUE0 TEXT,
  BZ0000 TEXT,
  SYXT00 TEXT
);

-- Connection log: one row per connection step, written first through the bootstrap account.
CREATE TABLE XT_XTLJ00 (
  IP0000 TEXT,
  XTDM00 TEXT,
  PROGRAM TEXT,
  SID000 TEXT,
  SERIAL TEXT,
  LJRQ00 TEXT,
  LJSJ00 TEXT,
  BZ0000 TEXT
);
GRANT SELECT ON XT_DBMS00 TO {bootstrap_role};
GRANT INSERT ON XT_XTLJ00 TO {bootstrap_role};

-- Rights: modules of each system, user groups and their modules, operators in groups, and the
-- departments an operator may log into.
CREATE TABLE XT_XTMK00 (
  XTDM00 TEXT NOT NULL,
  MKDM00 TEXT NOT NULL,
  MKNBMC TEXT,
  MKWBMC TEXT,
  BZ0000 TEXT
);
CREATE TABLE XT_ZBQX00 (
  XTDM00 TEXT NOT NULL,
  ZBDM00 TEXT NOT NULL,
  MKDM00 TEXT NOT NULL,
  BZ0000 TEXT
);
CREATE TABLE XT_YHZB00 (
  YGBH00 INT NOT NULL,
  ZBDM00 TEXT NOT NULL
);
CREATE TABLE XT_YHBMQX (
  XTDM00 TEXT NOT NULL,
  YGBH00 INT NOT NULL,
  BMBH00 INT NOT NULL,
  PLXH00 INT
);

-- Login log: one row per login, closed with the exit date and time.
CREATE TABLE XT_XTRZ00 (
  LSH000 BIGINT PRIMARY KEY,
  YGBH00 INT,
  DLJSJ0 TEXT,
  XTDM00 TEXT,
  JCID00 TEXT,
  BZ0000 TEXT,
  DLKS00 INT,
  TCRQ00 TEXT,
  TCSJ00 TEXT
);
CREATE SEQUENCE SQ_XT_XTRZ00_LSH000;

-- Registered workstations by address; ZT0000 "1" while logged in, "0" after exit.
CREATE TABLE XT_SQIPDZ (
  JQBH00 TEXT PRIMARY KEY,
  IP0000 TEXT,
  ZT0000 TEXT
);

-- Operation log (cashier window states and the dictionary, card and account changes).
CREATE TABLE XT_XTCZRZ (
  CZID00 BIGINT PRIMARY KEY,
  CZTABLE TEXT,
  CZLX00 INT,
  CZRYBM INT,
  CZNR00 TEXT,
  DATAID BIGINT,
  CZRQ00 TEXT,
  CZSJ00 TEXT
);
CREATE SEQUENCE SQ_XT_XTCZRZ_ID0000;

-- Per-operator settings, one row per operator and key (keys compared with case).
CREATE TABLE XT_YHCS00 (
  YGBH00 INT NOT NULL,
  NAME00 TEXT NOT NULL,
  VALUE0 TEXT,
  BZ0000 TEXT
);

-- The database's own check list of the bookkeeping its write routines do (what triggers did):
-- the start-up requires every entry enabled.
CREATE TABLE USER_TRIGGERS (
  TRIGGER_NAME TEXT PRIMARY KEY,
  STATUS TEXT
);

-- Executing department of a treatment item or package.
CREATE TABLE XT_KSZXXM (
  ZLXMID BIGINT NOT NULL,
  ZXKSBH INT NOT NULL,
  PRIMARY KEY (ZLXMID, ZXKSBH)
);

-- The special disease chosen for a patient's registration; the disease input box ticks the
-- patient's latest again. JZDH00 the settlement that used it, 0 before.
CREATE TABLE XT_YBTSBZ (
  BRID00 BIGINT NOT NULL,
  GHID00 BIGINT,
  TSBZBH TEXT NOT NULL,
  CZRQ00 TEXT,
  CZSJ00 TEXT,
  JZDH00 BIGINT DEFAULT 0
);

-- Item ranges: the items department JSXMKS takes from requesting department SQXMKS.
CREATE TABLE XT_XMFWFX (
  ZLXMID BIGINT NOT NULL,
  JSXMKS INT NOT NULL,
  SQXMKS INT NOT NULL,
  PRIMARY KEY (ZLXMID, JSXMKS, SQXMKS)
);

-- Diagnoses by ICD code.
CREATE TABLE XT_ICD900 (
  ICD900 TEXT PRIMARY KEY,
  JBMC00 TEXT,
  PYSM00 TEXT,
  WBSM00 TEXT,
  GTICD9 TEXT
);

-- Automatic hand-in (cut-off) time per weekday: XQXH00 1 (Monday) to 7, XQMC00 the weekday as the
-- program writes it ("星期一" .. "星期日"), MRJKSJ "HH:MM:SS", MZZYBZ '0' outpatient, '1' inpatient.
CREATE TABLE XT_MRJKSJ (
  XQXH00 INT NOT NULL,
  XQMC00 TEXT NOT NULL,
  MRJKSJ TEXT,
  MZZYBZ TEXT NOT NULL,
  PRIMARY KEY (XQXH00, MZZYBZ)
);

-- Occupations and ethnic groups offered by the registration window.
CREATE TABLE XT_ZY0000 (
  MC0000 TEXT
);
CREATE TABLE XT_MZ0000 (
  MC0000 TEXT,
  DM0000 TEXT
);

-- Running numbers handed out by SF_YK_GETLSH, one row per key (LSHLX0), taken under the row lock.
CREATE TABLE XT_LSH000 (
  LSHLX0 TEXT PRIMARY KEY,
  DQLSH0 BIGINT DEFAULT 0
);

-- Saved grid layouts, one row per grid column; operator and department 0 stand for everybody.
CREATE TABLE XT_ZDYLXS (
  YGBH00 BIGINT NOT NULL,
  BMBH00 BIGINT NOT NULL,
  DLXTMC TEXT,
  CTMC00 TEXT,
  DBGRIN TEXT,
  LS0000 INT,
  SFXS00 TEXT,
  FLDNME TEXT,
  CPTNNE TEXT,
  WIDTH00 INT,
  BTBJYS TEXT,
  WGBJYS TEXT
);

-- System messages and notices published to the workstations: XXXZ00 '1' a notice of system XTDM00
-- ('-1' every system), '0' a plain message; JSKSBH the receiving departments, comma-separated
-- (NULL: every department); XXNR01 the formatted content.
CREATE TABLE XT_XTTSXX (
  XH0000 BIGINT PRIMARY KEY,
  XTDM00 TEXT,
  TITLE0 TEXT,
  XXNR00 TEXT,
  XXNR01 TEXT,
  FOOTER TEXT,
  CZYKS0 BIGINT,
  CZYGBH BIGINT,
  CZRQ00 TEXT,
  YXQ000 TEXT,
  XXXZ00 TEXT,
  JSKSBH TEXT
);

-- Who read which message in which department.
CREATE TABLE XT_YHXXRZ (
  ID0000 BIGINT PRIMARY KEY,
  XH0000 BIGINT,
  XTDM00 TEXT,
  JSKSBH TEXT,
  JSYGBH BIGINT,
  JSRQ00 TEXT,
  JSSJ00 TEXT
);
CREATE SEQUENCE SQ_XT_YHXXRZ_ID0000;

-- Regions offered by the regional card window's region list.
CREATE TABLE XT_SF0000 (
  MC0000 TEXT
);

-- The particular-fee reports: named sets of charge items, per statistic object (TJDX00 "0" this
-- outpatient system, "1" any other); an item is in a set once.
CREATE TABLE XT_TSTJXM (
  BBMC00 TEXT NOT NULL,
  SFXMID BIGINT NOT NULL,
  TJDX00 TEXT NOT NULL,
  UNIQUE (BBMC00, SFXMID, TJDX00)
);
