#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The desktop identity-card reader of the regional card window: the vendor library sdtapi.dll of
// the workstation folder, loaded and released around every read. The five entries sit behind one
// interface so a test can put a reader of its own there.
namespace his::interfaces {

inline constexpr auto SdtLibraryName = "sdtapi.dll";
inline constexpr auto SdtLoadFailedText = "不能加载sdtapi.dll，请拷贝该文件到应用程序目录下！";
// Shown by the window when the library is not in the folder (the read gives neither text nor fields).
inline constexpr auto SdtMissingText = "error:未找到身份证阅读器接口sdtapi.dll，请拷贝该文件到应用程序目录下！";

class SdtLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One opened library: the entries with their result codes.
class SdtReader {
public:
    virtual ~SdtReader() = default;
    virtual int openPort(int port) = 0;
    virtual int startFindIdCard(int port) = 0;
    virtual int selectIdCard(int port) = 0;
    // The text block (UCS-2, little-endian) and the photo as the reader filled them.
    virtual int readBaseMsg(int port, QByteArray& text, QByteArray& photo) = 0;
    virtual void closePort(int port) = 0;
};

// What one read hands back; each text trimmed. `message` holds the whole block on success, a text
// beginning "error:" on a failure, and stays empty with `missing` when the library is not there.
struct SdtIdCard {
    QString name, idNo, nationCode, sexCode, birthDate, address, office, validity, message;
    bool missing = false;
    bool failed() const { return missing || message.startsWith(QLatin1String("error")); }
};

// The read's steps on an opened reader.
SdtIdCard ReadIdCardSdt(SdtReader& reader, int port);
// The read through the library of the workstation folder. Throws SdtLibraryError when the file is
// there but cannot be loaded or lacks an entry.
SdtIdCard ReadIdCardSdt(int port);
// The fields cut from a 1024-character UCS-2 text block at the card's positions.
SdtIdCard SplitIdCardText(const QByteArray& block);

} // namespace his::interfaces
