-- A few patients with their visits of 20261214, classes and accounts (VisitRows.h).
INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES
('1', '自费', 'Y', '1', 'Y'),
('2', '公费', 'Y', '2', 'Y'),
('3', '医保', 'Y', '3', 'Y'),
('4', '特约', 'Y', '4', 'Y');

-- Insurance classes by category and fee class; class rules by centre and patient class.
INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) VALUES
('0', '1', '自费', '0', '0', '1'),
('0', '2', '公费医疗', '0', '0', '0.2'),
('1', '3', '市职工医保', '1', '0', '0.1'),
('0', '4', '特约单位', '0', '0', '0.5');

INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC, FBMGZ0, SFMLXZ, MZZFSX, MRZFBL) VALUES
('0', '0', '1', '自费', '自费', '990000000000', '1', '0', '1'),
('0', 'P', '2', '公费医疗', '公费医疗', '990000000000', '1', '0', '0.2'),
('1', 'A', '3', '市职工医保', '市职工医保', '990000000000', '1', '0', '0.1'),
('1', 'C', '3', '市职工医保', '市职工医保', '990000000000', '1', '0', '0.1'),
('0', '0', '4', '特约单位', '特约单位', '990000000000', '1', '200', '0.5');

INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES
('0', '现金结算', '1', 'Y'),
('1', '门诊预交金', '1', 'Y'),
('4', '合同单位记账', '1', 'Y');

-- 910002 holds his own card; 910003's card is his insurance number (no card of his own), class C.
INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00, BRZTQK, TYDWMC) VALUES
('910001', 'BL910001', '王小明', '男', '19800101', '1', '0', '0', NULL, NULL, NULL, NULL),
('910002', 'BL910002', '李秀英', '女', '19651107', '3', '1', 'A', '440100196511070021', 'YBK20021', '在职', '广州市第一机械厂'),
('910003', 'BL910003', '陈大文', '男', '19500101', '3', '1', 'C', '440100195001010011', '440100195001010011', '退休', NULL),
('910004', 'BL910004', '孙丽', '女', '19920101', '4', '0', '0', NULL, NULL, NULL, '华南电力公司'),
('910005', 'BL910005', '赵建国', '男', '19550620', '2', '0', 'P', NULL, NULL, NULL, NULL);

INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00) VALUES
('810001', 'V1', '910001', '1', '20261214', '08:00:00', '1'),
('810002', 'V2', '910002', '1', '20261214', '08:00:00', '3'),
('810003', 'V3', '910003', '1', '20261214', '08:00:00', '3'),
('810004', 'V4', '910004', '1', '20261214', '08:00:00', '4'),
('810005', 'V5', '910005', '1', '20261214', '08:00:00', '2');

-- Deposits (class 1) and the contract unit's account (class 4); 910002's card carries a wallet.
INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0) VALUES
('910001', '1', '80', '80', '0', '0', '0', '0', '0'),
('910002', '1', '500', '500', '0', '0', '1234.56', '0', '1'),
('910004', '4', '500', '200', '300', '100', '0', '0', '0');
