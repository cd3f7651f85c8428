/*
 * Checks reading and rewriting of INI files on real files in a temporary folder. A test puts exact
 * bytes on disk, opens them with IniFile, reads or changes values, saves, and compares the whole
 * file byte for byte. Changes stay in the IniFile object until save is called. Whole-file
 * comparison catches damage to encoding, line ends, comments and order as well as wrong values.
 */
#include "platform/core/Text.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace his;
using his::ini::Encoding;
using his::ini::IniFile;

namespace {

// Every test gets its own folder, removed with the fixture, so files of one test cannot be found
// by another.
class Ini : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("Login.INI")) const { return dir.filePath(name); }
    // Opening for writing empties an existing file, so a test can call this repeatedly. The file
    // is closed when the helper returns, which puts the bytes on disk before an IniFile opens it.
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("Login.INI")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, so a missing file shows up as a failed
    // comparison.
    QByteArray bytes(const QString& name = QStringLiteral("Login.INI")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(Ini, AGbkFileIsReadAndWrittenBackAsGbk)
{
    put(text::toGbk(QStringLiteral("; 本机设置\r\n[Printer]\r\nFPPrint=发票打印机\r\n\r\n[特殊挂号]\r\n费别=自费\r\n")));
    IniFile ini(path());
    EXPECT_EQ(ini.encoding(), Encoding::Gbk);
    // Section and key are found regardless of case: printer and fpprint match [Printer] and
    // FPPrint.
    EXPECT_EQ(ini.readString(QStringLiteral("printer"), QStringLiteral("fpprint")), QStringLiteral("发票打印机"));
    EXPECT_EQ(ini.readString(QStringLiteral("特殊挂号"), QStringLiteral("费别")), QStringLiteral("自费"));

    // A new key goes below the last key of its section and above the blank line that separates it
    // from the next one. The section header keeps its own spelling.
    ini.writeString(QStringLiteral("PRINTER"), QStringLiteral("GHDPrint"), QStringLiteral("挂号单打印机"));
    ini.writeString(QStringLiteral("特殊挂号"), QStringLiteral("费别"), QStringLiteral("医保"));
    ini.save();
    EXPECT_EQ(bytes(), text::toGbk(QStringLiteral("; 本机设置\r\n[Printer]\r\nFPPrint=发票打印机\r\nGHDPrint=挂号单打印机\r\n\r\n"
                                                  "[特殊挂号]\r\n费别=医保\r\n")));
}

TEST_F(Ini, Utf8FilesStayUtf8WithOrWithoutTheirBom)
{
    struct Case { QByteArray prefix; Encoding encoding; };
    // The first case has no BOM, so only its Chinese text can show that it is UTF-8. The second
    // starts with the three BOM bytes, which must be written back.
    for (const Case& c : {Case{"", Encoding::Utf8}, Case{"\xEF\xBB\xBF", Encoding::Utf8Bom}}) {
        put(c.prefix + QStringLiteral("[YBJK]\nDIR=/医保/交换\n").toUtf8());
        IniFile ini(path());
        EXPECT_EQ(ini.encoding(), c.encoding);
        EXPECT_EQ(ini.readString(QStringLiteral("ybjk"), QStringLiteral("dir")), QStringLiteral("/医保/交换"));
        ini.writeString(QStringLiteral("YBJK"), QStringLiteral("EXE"), QStringLiteral("医保.EXE"));
        ini.save();
        // Line ends stay the file's own.
        EXPECT_EQ(bytes(), c.prefix + QStringLiteral("[YBJK]\nDIR=/医保/交换\nEXE=医保.EXE\n").toUtf8());
    }
}

// Without a non-ASCII byte the old content does not settle an encoding. GBK is then used as soon
// as Chinese text is added.
TEST_F(Ini, NewAndPlainAsciiFilesAreWrittenInGbk)
{
    // Opening a missing file is no error: reads give the default, and save creates the file.
    IniFile fresh(path(QStringLiteral("csbb.ini")));
    EXPECT_FALSE(fresh.existed());
    EXPECT_EQ(fresh.readString(QStringLiteral("MAIN"), QStringLiteral("X"), QStringLiteral("d")), QStringLiteral("d"));
    fresh.writeString(QStringLiteral("MAIN"), QStringLiteral("名称"), QStringLiteral("门诊"));
    fresh.save();
    EXPECT_EQ(bytes(QStringLiteral("csbb.ini")), text::toGbk(QStringLiteral("[MAIN]\r\n名称=门诊\r\n")));

    // A new section is added at the end with a blank line before it.
    put("[MAIN]\r\nSERVERNAME=HISDEMO\r\n");
    IniFile ascii(path());
    ascii.writeString(QStringLiteral("Printer"), QStringLiteral("QTPrint"), QStringLiteral("票据机"));
    ascii.save();
    EXPECT_EQ(bytes(), text::toGbk(QStringLiteral("[MAIN]\r\nSERVERNAME=HISDEMO\r\n\r\n[Printer]\r\nQTPrint=票据机\r\n")));
}

TEST_F(Ini, ValuesReadAsTheWindowsProfileCallsGiveThem)
{
    put("junk=before any section\r\n"
        "[MAIN]\r\n"
        "  SERVERNAME =  HIS = PROD  \r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        "Empty=\r\n"
        ";USERNAME=commented\r\n"
        "no equals sign\r\n"
        "[ main ]\r\n"
        "USERNAME=second section\r\n"
        "SERVERNAME=ignored, the first counts\r\n");
    IniFile ini(path());
    const QString main = QStringLiteral("Main");
    // The line is split at its first equals sign and both sides are trimmed, so the second sign
    // stays in the value. The later [ main ] section has the same key, but the first one found
    // counts.
    EXPECT_EQ(ini.readString(main, QStringLiteral("servername")), QStringLiteral("HIS = PROD"));
    // A matching pair of quotes is removed and the blanks inside are kept. A quote without its
    // partner, as in Half, stays part of the value.
    EXPECT_EQ(ini.readString(main, QStringLiteral("QUOTED")), QStringLiteral("  spaced  "));
    EXPECT_EQ(ini.readString(main, QStringLiteral("single")), QStringLiteral("x"));
    EXPECT_EQ(ini.readString(main, QStringLiteral("half")), QStringLiteral("\"open"));
    // A key that is present but empty gives an empty string, not the default.
    EXPECT_EQ(ini.readString(main, QStringLiteral("empty"), QStringLiteral("dflt")), QString());
    EXPECT_TRUE(ini.hasKey(main, QStringLiteral("EMPTY")));
    // The search goes on into a later section of the same name when the first one lacks the key.
    EXPECT_EQ(ini.readString(main, QStringLiteral("username")), QStringLiteral("second section"));
    EXPECT_EQ(ini.readString(main, QStringLiteral("junk"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("OTHER"), QStringLiteral("SERVERNAME")));
}

TEST_F(Ini, WritingKeepsCommentsOrderAndTheKeysOwnSpelling)
{
    put("; workstation 12\r\n[MAIN]\r\nServerName=HISDEMO ; demo\r\n\r\n; card readers\r\n[ICK]\r\nCOM=1\r\n");
    IniFile ini(path());
    // The old value includes the text "; demo", because a semicolon after a value starts no
    // comment. Replacing the value therefore removes that text too, while the key stays
    // ServerName.
    ini.writeString(QStringLiteral("main"), QStringLiteral("SERVERNAME"), QStringLiteral("HISPROD"));
    ini.writeString(QStringLiteral("main"), QStringLiteral("USERNAME"), QStringLiteral("his_mzsf_01"));
    ini.writeString(QStringLiteral("ick"), QStringLiteral("COMIN"), QStringLiteral("1"));
    ini.save();
    EXPECT_EQ(bytes(), QByteArray("; workstation 12\r\n[MAIN]\r\nServerName=HISPROD\r\nUSERNAME=his_mzsf_01\r\n\r\n"
                                  "; card readers\r\n[ICK]\r\nCOM=1\r\nCOMIN=1\r\n"));
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("MAIN"), QStringLiteral("servername")), QStringLiteral("HISPROD"));
}

TEST_F(Ini, IntegersFollowTheSettingsFilesRules)
{
    struct Case { const char* text; std::optional<int> value; };
    // Hexadecimal is taken as 32 bits, so $FFFFFFFF gives -1, while decimal 2147483648 is out of
    // range and refused. A leading blank is allowed, a trailing one is not. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"12", 12}, {"  -7", -7}, {"+3", 3}, {"$1F", 31}, {"0x10", 16}, {"$FFFFFFFF", -1},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", std::nullopt},
        {"", std::nullopt}, {"12 ", std::nullopt}, {"1.5", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini::parseInteger(QString::fromUtf8(c.text)), c.value) << c.text;

    // PORT still reads as 1001 despite its trailing blank, which parseInteger alone would refuse,
    // because the value is trimmed first. Text that is no number gives the default, and so does an
    // empty value, unlike in readString.
    put("[OTHER]\r\nSFZDKDK=x\r\nPORT= 1001 \r\nEMPTY=\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger(QStringLiteral("other"), QStringLiteral("sfzdkdk"), 1), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("other"), QStringLiteral("port"), 1), 1001);
    EXPECT_EQ(ini.readInteger(QStringLiteral("other"), QStringLiteral("empty"), 5), 5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("other"), QStringLiteral("missing"), 9), 9);
}

TEST_F(Ini, TheFileNameIsMatchedWithoutCase)
{
    put("[OTHER]\r\nDZQBDIR=/wallet\r\n", QStringLiteral("login.ini"));
    IniFile ini(path(QStringLiteral("Login.INI")));
    EXPECT_TRUE(ini.existed());
    EXPECT_EQ(ini.readString(QStringLiteral("OTHER"), QStringLiteral("DZQBDIR")), QStringLiteral("/wallet"));
    ini.writeString(QStringLiteral("OTHER"), QStringLiteral("CSBB"), QStringLiteral("N"));
    ini.save();
    // On a file system that distinguishes case, saving under the requested spelling would leave
    // two files here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("login.ini")});
}

TEST_F(Ini, AFileThatCannotBeWrittenThrows)
{
    // Neither opening a path in a missing folder nor setting a value fails; the error comes from
    // save.
    IniFile ini(dir.filePath(QStringLiteral("no such folder/Login.INI")));
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("X"));
    try {
        ini.save();
        FAIL() << "saving into a missing folder must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Unable to write to "))) << e.what();
    }
}

} // namespace
