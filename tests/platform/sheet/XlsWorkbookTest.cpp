/*
 * Writes .xls files, reads them back and compares the cells, then feeds the reader input that is
 * no workbook. SheetTable sits on top of a sheet that was read and addresses cells by column title
 * and zero-based data row, whereas the raw sheet keeps the rows by plain index.
 */
#include "platform/sheet/XlsWorkbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace his::sheet {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(XlsWorkbook, WrittenSheetsReadBackByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(U("list.xls"));
    std::vector<XlsSheetOut> out{
        {U("说明"), {{U("只是说明")}}},
        {U("学生信息"),
         {{U("XM"), U("XBMC"), U("XH"), U("CSNY")},
          {U("张 三 "), U("男"), 2023001.0, U("2005-03-07")},
          {U("李四"), U("女"), U(" 2023002"), 12.5},
          {U("王五"), QVariant(), U("A-1"), U("2004-11")}}},
    };
    ASSERT_TRUE(WriteXlsWorkbook(path, out));
    const XlsReadResult book = ReadXlsWorkbook(path);
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 2u);
    const XlsSheet* students = FindSheet(book, U("学生信息"));
    ASSERT_TRUE(students);
    SheetTable t(*students);
    // The first of the four written rows supplies the titles, so three data rows remain.
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.value(0, U("XM")), U("张 三 "));
    // The number 2023001.0 comes back without a decimal part, while 12.5 below keeps its own.
    EXPECT_EQ(t.value(0, U("XH")), U("2023001"));
    EXPECT_EQ(t.value(1, U("xh")), U(" 2023002"));
    EXPECT_EQ(t.value(1, U("CSNY")), U("12.5"));
    EXPECT_EQ(t.value(2, U("XBMC")), U(""));
    EXPECT_EQ(t.value(2, U("CSNY")), U("2004-11"));
    EXPECT_FALSE(t.hasColumn(U("XX")));
}

TEST(XlsWorkbook, ManyStringsSpanContinuedRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(U("big.xls"));
    XlsSheetOut s{U("Sheet1"), {}};
    // 6000 different strings are far more text than one BIFF record can carry (8224 bytes).
    for (int i = 0; i < 3000; ++i)
        s.rows << QVariantList{U("第%1行的一段较长的文字").arg(i), U("B%1").arg(i)};
    ASSERT_TRUE(WriteXlsWorkbook(path, {s}));
    const XlsReadResult book = ReadXlsWorkbook(path);
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.at(0).rows.size(), 3000);
    EXPECT_EQ(book.sheets[0].rows[2999][0], U("第2999行的一段较长的文字"));
    EXPECT_EQ(book.sheets[0].rows[1234][1], U("B1234"));
}

TEST(XlsWorkbook, NoWorkbookIsAReasonNotACrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(U("not.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("XM,XH\n张三,1\n");
    // Closing flushes the text to disk before the reader opens the same path.
    f.close();
    EXPECT_FALSE(ReadXlsWorkbook(path).ok());
    EXPECT_FALSE(ReadXlsWorkbook(dir.filePath(U("missing.xls"))).ok());
}

} // namespace
} // namespace his::sheet
