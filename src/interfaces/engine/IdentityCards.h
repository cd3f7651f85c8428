#pragma once

#include <QByteArray>
#include <QString>

// The resident identity card reader library termb.dll of the workstation folder, loaded for each
// use. The holder's texts and photo stay in memory: the photo never lands in the program folder,
// and the reader's own scratch files go to a folder of their own that is removed after the read.
namespace his::interfaces {

// The last identity card read (TIcdInfo); texts as the library gives them.
struct TIcdInfo {
    QString name, sex, birthDate, nation, idNo, address, department, validFrom, validTo;
    QByteArray photo;     // the photo's bytes as the reader gave them (a bitmap)
    QString reserve;
    QString error;        // the last read error's text
};
extern TIcdInfo gIdCardInfo;
void resetIdCardValues();

inline constexpr auto IdCardReaderLibraryName = "termb.dll";

// True when termb.dll can be loaded with every entry the reads need (released again).
bool LoadIdCardReaderDll();
// Called once at parameter loading: false when no reader is in use or it cannot be opened.
bool CheckIdCardReader();
// Empties the holder's texts and the photo.
void ClearIdCardData();
// Reads the card on the port into gIdCardInfo; false with gIdCardInfo.error set, the earlier
// texts left in place.
bool ReadIdCard(int port);

} // namespace his::interfaces
