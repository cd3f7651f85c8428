// The desktop identity-card reader of the regional card window: every path of one read through a
// scripted reader, the card's text block, and the stand-in library in the workstation folder.
#include "interfaces/engine/IdCardSdt.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace his::interfaces {
namespace {

// The card's text block: each field blank-padded to its width, UCS-2 little-endian.
QByteArray block(const QString& name, const QString& sex, const QString& nation, const QString& birth, const QString& address,
                 const QString& id)
{
    // The fields take 15, 1, 2, 8, 35, 18, 15 and 16 characters, 110 in all, so the id begins at
    // character 61 and the office at 79. leftJustified pads but does not cut: a value longer than
    // its width would push every later field out of place.
    QString text = name.leftJustified(15) + sex.leftJustified(1) + nation.leftJustified(2) + birth.leftJustified(8)
                   + address.leftJustified(35) + id.leftJustified(18) + S("岚舟市公安局").leftJustified(15) + S("2015031220350312");
    QByteArray out(2048, '\0');
    // The low byte goes first: 王 (U+738B) becomes 8B 73. The 110 characters fill bytes 0 to 219
    // and the rest of the block stays zero.
    for (int i = 0; i < text.size(); ++i) {
        out[2 * i] = char(text[i].unicode() & 0xFF);
        out[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    return out;
}

// Each step notes its name before it returns its scripted code, so the calls list gives the exact
// order of a read, failed steps included.
class ScriptedReader : public SdtReader {
public:
    // With these codes a read succeeds, so a case changes just the one step it is about.
    int open = 0x90, find = 0x9F, select = 0x90, read = 0x90;
    QStringList calls;
    int openPort(int) override { calls << S("open"); return open; }
    int startFindIdCard(int) override { calls << S("find"); return find; }
    int selectIdCard(int) override { calls << S("select"); return select; }
    int readBaseMsg(int, QByteArray& text, QByteArray& photo) override
    {
        calls << S("read");
        // The text is filled in even when the scripted code is a failure. The failing read can
        // therefore only give an empty name if the code is checked before the text is used.
        text = block(S("王晓红"), S("2"), S("03"), S("19850312"), S("芸台省岚舟市西湖路8号"), S("440101198503120022"));
        photo = QByteArray(2048, '\0');
        return read;
    }
    void closePort(int) override { calls << S("close"); }
};

using IdCardSdtTest = test::EngineTest;

TEST_F(IdCardSdtTest, EveryPathOfARead)
{
    // A port that did not open is not closed, while every path past the opening ends with a close.
    // Of the two select codes scripted here, 0x81 ends the read and 0x80 lets it go on.
    struct Case {
        const char* name;
        std::function<void(ScriptedReader&)> script;
        const char* message;   // empty: read
        const char* calls;
    } cases[] = {
        {"wrong port", [](auto& r) { r.open = 1; }, "error:端口打开失败，请查看参数配置是否正确！", "open"},
        {"no card", [](auto& r) { r.find = 0x80; }, "error:先放置身份证！", "open find close"},
        {"not a valid card", [](auto& r) { r.select = 0x81; }, "error:此卡不是有效证件！", "open find select close"},
        {"select answers something else", [](auto& r) { r.select = 0x80; }, "", "open find select read close"},
        {"read fails", [](auto& r) { r.read = 0x41; }, "error:读卡失败！", "open find select read close"},
        {"read", [](auto&) {}, "", "open find select read close"},
    };
    for (const Case& c : cases) {
        // A new reader for each case starts with an empty call list and the succeeding codes.
        ScriptedReader reader;
        c.script(reader);
        const SdtIdCard card = ReadIdCardSdt(reader, 1001);
        EXPECT_EQ(reader.calls.join(u' '), S(c.calls)) << c.name;
        if (*c.message) {
            EXPECT_EQ(card.message, S(c.message)) << c.name;
            EXPECT_TRUE(card.failed()) << c.name;
            EXPECT_TRUE(card.name.isEmpty()) << c.name;
            continue;
        }
        EXPECT_FALSE(card.failed()) << c.name;
        EXPECT_EQ(card.name, S("王晓红")) << "the short name without its blanks";
        EXPECT_EQ(card.sexCode, S("2"));
        EXPECT_EQ(card.nationCode, S("03"));
        EXPECT_EQ(card.birthDate, S("19850312"));
        EXPECT_EQ(card.address, S("芸台省岚舟市西湖路8号"));
        EXPECT_EQ(card.idNo, S("440101198503120022"));
        EXPECT_EQ(card.office, S("岚舟市公安局"));
        EXPECT_EQ(card.validity, S("2015031220350312"));
        // A successful read has a message too, beginning with the name, so a message that is not
        // empty does not by itself mean failure.
        EXPECT_TRUE(card.message.startsWith(S("王晓红")));
    }
}

// The stand-in in the workstation folder reads its scripted holder; without the file the read says
// so and gives nothing.
TEST_F(IdCardSdtTest, TheStandInLibrary)
{
    const QString target = libs::libraryPath(S("sdtapi.dll"));
    // A library left from an earlier run would hide the missing case, and QFile::copy below does
    // not overwrite an existing file.
    QFile::remove(target);
    const SdtIdCard none = ReadIdCardSdt(1001);
    EXPECT_TRUE(none.missing);
    EXPECT_TRUE(none.failed());
    EXPECT_TRUE(none.name.isEmpty());
    // The library is put in place after a read has already missed it, so the next read has to look
    // for it again.
    ASSERT_TRUE(QFile::copy(S(HIS_SDTAPI_LIB), target));
    QFile ini(workstation::filePath(S("sdtapi.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(S("[READER]\r\nPort=1001\r\n[HOLDER]\r\nName=李建\r\nSex=1\r\nNation=01\r\nBirth=19700101\r\nAddress=芸台省岚舟市东大街1号\r\n"
                "IDCode=440101197001010015\r\n").toUtf8());
    // Closing writes the buffered text out before the library reads the file.
    ini.close();
    const SdtIdCard card = ReadIdCardSdt(1001);
    ASSERT_FALSE(card.failed()) << card.message.toStdString();
    EXPECT_EQ(card.name, S("李建"));
    EXPECT_EQ(card.sexCode, S("1"));
    EXPECT_EQ(card.idNo, S("440101197001010015"));
    // The INI file opens port 1001 only, so 1002 gives the same message as the scripted port
    // failure.
    EXPECT_EQ(ReadIdCardSdt(1002).message, S("error:端口打开失败，请查看参数配置是否正确！"));
}

} // namespace
} // namespace his::interfaces
