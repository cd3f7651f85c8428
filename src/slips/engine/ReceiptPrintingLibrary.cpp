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
        if (!m_lib.isLoaded() && !m_lib.load())
            throw std::runtime_error(m_lib.errorString().toStdString());
        const auto call = m_lib.entry<PrintMzghd>("Print_MZGHD");
        if (!call)
            throw std::runtime_error("PJDY.dll: Print_MZGHD");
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
            const QByteArray gbk = text::toGbk(texts[i]).left(255);
            bytes[i] = QByteArray(1, char(gbk.size())) + gbk;
            p[i] = reinterpret_cast<const unsigned char*>(bytes[i].constData());
        }
        QByteArray scratch(256, '\0');
        call(scratch.data(), layout, kind, preview, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
             p[12]);
    }

private:
    libs::Library m_lib{QStringLiteral("PJDY.dll")};
};

std::unique_ptr<ReceiptPrintingLibrary>& installed()
{
    static std::unique_ptr<ReceiptPrintingLibrary> lib;
    return lib;
}

} // namespace

std::unique_ptr<ReceiptPrintingLibrary> makePjdyLibrary() { return std::make_unique<Pjdy>(); }

ReceiptPrintingLibrary& receiptPrintingLibrary()
{
    if (!installed())
        installed() = makePjdyLibrary();
    return *installed();
}

void setReceiptPrintingLibrary(std::unique_ptr<ReceiptPrintingLibrary> library) { installed() = std::move(library); }

} // namespace his::slips
