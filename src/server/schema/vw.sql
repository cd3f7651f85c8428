-- Small equivalents of the catalogue objects the program reads.
CREATE VIEW DUAL AS SELECT 'X' AS DUMMY;
