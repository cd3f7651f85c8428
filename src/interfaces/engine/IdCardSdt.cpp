/*
 * Reads an identity card through the five entries of a reader library and cuts its text block into
 * fields. The port-only read loads the library, binds its entries into a reader and hands that to
 * the step sequence, which opens the port, finds, selects and reads the card, then closes the
 * port. Card and port failures come back as a message beginning "error:", an absent library as a
 * flag, and a library that cannot be used as an exception.
 */
#include "IdCardSdt.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSdt, "his.interfaces.sdtapi")

namespace his::interfaces {

namespace {

constexpr int BlockBytes = 2048;
constexpr int BlockChars = 1024;

// Joins byte pairs, low byte first: 0x2D 0x4E becomes U+4E2D. The uchar casts keep bytes from 0x80
// up from sign-extending into the other half. An odd last byte is dropped, and reading stops after
// 1024 characters.
QString ucs2(const QByteArray& block)
{
    QString out;
    out.reserve(BlockChars);
    for (int i = 0; i + 1 < block.size() && i < BlockChars * 2; i += 2)
        out.append(QChar(char16_t(uchar(block[i]) | (uchar(block[i + 1]) << 8))));
    return out;
}

using PortFn = int (*)(int);
using FindFn = int (*)(int, unsigned char*, int);
using ReadFn = int (*)(int, unsigned char*, unsigned int*, unsigned char*, unsigned int*, int);

// Holds bare function pointers into the library, so the Library object must outlive it.
class LibrarySdtReader : public SdtReader {
public:
    explicit LibrarySdtReader(libs::Library& lib)
        : open(lib.entry<PortFn>("SDT_OpenPort")), find(lib.entry<FindFn>("SDT_StartFindIDCard")),
          select(lib.entry<FindFn>("SDT_SelectIDCard")), read(lib.entry<ReadFn>("SDT_ReadBaseMsg")),
          close(lib.entry<PortFn>("SDT_ClosePort"))
    {
    }
    // Must be true before any other method is called, since the constructor stores the entries
    // without testing them.
    bool complete() const { return open && find && select && read && close; }
    int openPort(int port) override { return open(port); }
    int startFindIdCard(int port) override
    {
        unsigned char work[4] = {};
        return find(port, work, 0);
    }
    int selectIdCard(int port) override
    {
        unsigned char work[4] = {};
        return select(port, work, 0);
    }
    int readBaseMsg(int port, QByteArray& text, QByteArray& photo) override
    {
        // The first 1024 bytes of each buffer are zeroed before the read.
        text = QByteArray(BlockBytes, '\0');
        photo = QByteArray(BlockBytes, '\0');
        // The reported lengths are dropped: the caller gets full 2048-byte blocks, with zeros
        // wherever the library wrote nothing.
        unsigned int textLen = 0, photoLen = 0;
        return read(port, reinterpret_cast<unsigned char*>(text.data()), &textLen,
                    reinterpret_cast<unsigned char*>(photo.data()), &photoLen, 0);
    }
    void closePort(int port) override { close(port); }

private:
    PortFn open;
    FindFn find, select;
    ReadFn read;
    PortFn close;
};

SdtIdCard failure(const char* text)
{
    SdtIdCard card;
    card.message = QString::fromUtf8(text);
    return card;
}

} // namespace

SdtIdCard SplitIdCardText(const QByteArray& block)
{
    const QString all = ucs2(block);
    // Positions are 1-based and inclusive: cut(62, 79) becomes mid(61, 18), the 18 characters of
    // the number. A block too short for a position yields a shortened or empty field.
    const auto cut = [&](int from, int to) { return all.mid(from - 1, to - from + 1).trimmed(); };
    SdtIdCard card;
    card.name = cut(1, 15);
    card.sexCode = cut(16, 16);
    card.nationCode = cut(17, 18);
    card.birthDate = cut(19, 26);
    card.address = cut(27, 61);
    card.idNo = cut(62, 79);
    card.office = cut(80, 94);
    card.validity = cut(95, 110);
    // The message ends at the first NUL, which drops the zero padding of the buffer; the fields
    // above are cut from the full text.
    QString whole = all;
    const int end = whole.indexOf(QChar(u'\0'));
    if (end >= 0)
        whole.truncate(end);
    card.message = whole;
    return card;
}

SdtIdCard ReadIdCardSdt(SdtReader& reader, int port)
{
    // A port that did not open is not closed, so this is the one early return.
    if (reader.openPort(port) != 0x90)
        return failure("error:端口打开失败，请查看参数配置是否正确！");
    SdtIdCard card;
    if (reader.startFindIdCard(port) != 0x9F) {
        card = failure("error:先放置身份证！");
    } else if (reader.selectIdCard(port) == 0x81) {
        card = failure("error:此卡不是有效证件！");
    } else {
        QByteArray text, photo;
        if (reader.readBaseMsg(port, text, photo) != 0x90)
            card = failure("error:读卡失败！");
        else
            card = SplitIdCardText(text);
    }
    // The port is closed on every path after it opened.
    reader.closePort(port);
    return card;
}

SdtIdCard ReadIdCardSdt(int port)
{
    libs::Library lib(QString::fromLatin1(SdtLibraryName));
    // Absence is tested before loading so that it can be returned as a flag, while a file that is
    // present but fails to load throws.
    if (!lib.present()) {
        qCWarning(lcSdt) << "identity-card reader library missing";
        SdtIdCard card;
        card.missing = true;
        return card;
    }
    if (!lib.load())
        throw SdtLibraryError(SdtLoadFailedText);
    LibrarySdtReader reader(lib);
    if (!reader.complete())
        throw SdtLibraryError(QStringLiteral("%1: %2").arg(QString::fromLatin1(SdtLibraryName), lib.errorString()).toStdString());
    return ReadIdCardSdt(reader, port);
}

} // namespace his::interfaces
