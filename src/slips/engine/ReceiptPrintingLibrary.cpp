/*
 * Calls the print functions of PJDY.dll behind an interface that can be replaced. Each print
 * method loads the library if needed, looks its function up by name, converts the texts to GBK and
 * passes raw pointers that stay valid for that one call. Two text forms are in use:
 * zero-terminated for Print_MZGHD, length-prefixed for the other two. One shared slot holds the
 * instance in use and is filled on first request.
 */
#include "slips/engine/ReceiptPrintingLibrary.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <stdexcept>

namespace his::slips {

namespace {

using PrintMzghd = void (*)(char*, int, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, int);

class Pjdy final : public ReceiptPrintingLibrary {
public:
    void Print_MZGHD(int kind, const std::array<QString, 15>& texts, int last) override
    {
        // Loading waits for the first print, so a workstation that never prints through PJDY does
        // not need the DLL. A failed load throws and is tried again at the next call.
        if (!m_lib.isLoaded() && !m_lib.load())
            throw std::runtime_error(m_lib.errorString().toStdString());
        // The cast is unchecked: the function type must agree with the DLL's export in the number,
        // order and type of its arguments.
        const auto call = m_lib.entry<PrintMzghd>("Print_MZGHD");
        if (!call)
            throw std::runtime_error("PJDY.dll: Print_MZGHD");
        // Owns the converted texts. `p` only points into these arrays, so they must outlive the
        // call below and must not change once their pointer is taken.
        std::array<QByteArray, 15> bytes;
        std::array<const char*, 15> p{};
        for (size_t i = 0; i < texts.size(); ++i) {
            bytes[i] = text::toGbk(texts[i]);
            p[i] = texts[i].isEmpty() ? nullptr : bytes[i].constData();
        }
        // The library may write into the first text; it is the caller's and never read.
        QByteArray scratch(256, '\0');
        call(scratch.data(), kind, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13],
             p[14], last);
    }

    void MZSF_MZYJJD0_Print(int layout, int kind, int preview, const std::array<QString, 13>& texts) override
    {
        using PrintDeposit = void (*)(char*, int, int, int, const unsigned char*, const unsigned char*, const unsigned char*,
                                      const unsigned char*, const unsigned char*, const unsigned char*, const unsigned char*,
                                      const unsigned char*, const unsigned char*, const unsigned char*, const unsigned char*,
                                      const unsigned char*, const unsigned char*);
        if (!m_lib.isLoaded() && !m_lib.load())
            throw std::runtime_error(m_lib.errorString().toStdString());
        const auto call = m_lib.entry<PrintDeposit>("MZSF_MZYJJD0_Print");
        if (!call)
            throw std::runtime_error("PJDY.dll: MZSF_MZYJJD0_Print");
        // Each text as the library reads it: a length byte, then at most 255 bytes.
        std::array<QByteArray, 13> bytes;
        std::array<const unsigned char*, 13> p{};
        for (size_t i = 0; i < texts.size(); ++i) {
            bytes[i] = LengthPrefixedText(texts[i]);
            // Unlike in Print_MZGHD, an empty text is not sent as null here: it points to a single
            // zero length byte.
            p[i] = reinterpret_cast<const unsigned char*>(bytes[i].constData());
        }
        QByteArray scratch(256, '\0');
        call(scratch.data(), layout, kind, preview, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
             p[12]);
    }

    void Print_MZFP(const std::array<QString, 31>& texts) override
    {
        using Lp = const unsigned char*;
        using PrintReceipt = void (*)(char*, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp,
                                      Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp, Lp);
        if (!m_lib.isLoaded() && !m_lib.load())
            throw std::runtime_error(m_lib.errorString().toStdString());
        const auto call = m_lib.entry<PrintReceipt>("Print_MZFP");
        if (!call)
            throw std::runtime_error("PJDY.dll: Print_MZFP");
        std::array<QByteArray, 31> bytes;
        // The pointers follow the order of `texts`, so the caller's positions are the library's
        // parameter positions.
        std::array<Lp, 31> p{};
        for (size_t i = 0; i < texts.size(); ++i) {
            bytes[i] = LengthPrefixedText(texts[i]);
            p[i] = reinterpret_cast<Lp>(bytes[i].constData());
        }
        QByteArray scratch(256, '\0');
        call(scratch.data(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14],
             p[15], p[16], p[17], p[18], p[19], p[20], p[21], p[22], p[23], p[24], p[25], p[26], p[27], p[28], p[29],
             p[30]);
    }

private:
    libs::Library m_lib{QStringLiteral("PJDY.dll")};
};

// The getter and the setter share this one slot; being a function-local static, it exists from its
// first use.
std::unique_ptr<ReceiptPrintingLibrary>& installed()
{
    static std::unique_ptr<ReceiptPrintingLibrary> lib;
    return lib;
}

} // namespace

// Converts one character at a time, so the cut falls between characters. With 128 two-byte
// characters, the last would make 256 bytes, so 127 are kept and the length byte is 254. Filling
// stops at the first character that does not fit, even if a later one is shorter.
QByteArray LengthPrefixedText(const QString& text)
{
    QByteArray gbk;
    for (const QChar c : text) {
        const QByteArray one = text::toGbk(QString(c));
        if (gbk.size() + one.size() > 255)
            break;
        gbk += one;
    }
    // Lengths above 127 may turn negative as `char`, but the bit pattern is the one the library
    // reads as an unsigned byte.
    return QByteArray(1, char(gbk.size())) + gbk;
}

std::unique_ptr<ReceiptPrintingLibrary> makePjdyLibrary() { return std::make_unique<Pjdy>(); }

ReceiptPrintingLibrary& receiptPrintingLibrary()
{
    if (!installed())
        installed() = makePjdyLibrary();
    return *installed();
}

// Destroys the previous library, so a reference obtained earlier from receiptPrintingLibrary()
// must not be used after this.
void setReceiptPrintingLibrary(std::unique_ptr<ReceiptPrintingLibrary> library) { installed() = std::move(library); }

} // namespace his::slips
