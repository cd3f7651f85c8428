#pragma once

#include <QByteArray>
#include <QString>

// The resident identity card reader library termb.dll of the workstation folder, loaded for each
// use. The holder's texts and photo stay in memory: the photo never lands in the program folder,
// and the reader's own scratch files go to a folder of their own that is removed after the read.
namespace his::interfaces {

// An identity card's holder (TIcdInfo); texts as the library gives them.
struct TIcdInfo {
    QString name, sex, birthDate, nation, idNo, address, department, validFrom, validTo;
    QByteArray photo;     // the photo's bytes as the reader gave them (a bitmap)
    QString reserve;
};

// One read: the holder, or why nothing was read.
struct IdCardRead {
    TIcdInfo holder;
    QString error;        // empty when the card was read
    bool read() const { return error.isEmpty(); }
};

inline constexpr auto IdCardReaderLibraryName = "termb.dll";

// True when termb.dll can be loaded with every entry the reads need (released again).
bool LoadIdCardReaderDll();
// Called once at parameter loading: false when no reader is in use or it cannot be opened.
bool CheckIdCardReader();
// Reads the card on the port; the caller keeps the holder as long as it needs him.
IdCardRead ReadIdCard(int port);

} // namespace his::interfaces
