#pragma once

#include <QString>
#include <array>
#include <memory>

// The outside receipt-printing library PJDY: it draws slips of numbered layouts itself, on the
// printer or in a preview of its own, and returns nothing the program reads.
namespace his::slips {

class ReceiptPrintingLibrary {
public:
    virtual ~ReceiptPrintingLibrary() = default;
    // Print_MZGHD: the slip kind (9 or 3), fifteen texts (an empty one goes as a null text) and
    // the last number. Throws std::runtime_error when the library cannot be loaded or called.
    virtual void Print_MZGHD(int kind, const std::array<QString, 15>& texts, int last) = 0;
    // MZSF_MZYJJD0_Print: a deposit receipt (kind 0) or refund slip (1) of a numbered layout,
    // previewed (1) or printed (0); thirteen texts of at most 255 bytes each.
    virtual void MZSF_MZYJJD0_Print(int layout, int kind, int preview, const std::array<QString, 13>& texts) = 0;
    // Print_MZFP: the Guangzhou receipt from 31 texts, each cut to 255 bytes on a whole character.
    virtual void Print_MZFP(const std::array<QString, 31>& texts) = 0;
};

// The length-prefixed text the library reads: a length byte, then at most 255 GBK bytes, never
// half a character.
QByteArray LengthPrefixedText(const QString& text);

// PJDY loaded by its full path in the workstation folder, once, at its first use.
std::unique_ptr<ReceiptPrintingLibrary> makePjdyLibrary();

// The program's library; tests may put another in its place (nullptr restores PJDY).
ReceiptPrintingLibrary& receiptPrintingLibrary();
void setReceiptPrintingLibrary(std::unique_ptr<ReceiptPrintingLibrary> library);

} // namespace his::slips
