#pragma once

#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

namespace his::db {
class Connection;
}

// The citizen-card service's client library SMK_DLL.dll of the workstation folder, loaded for each
// call. Texts pass as length-prefixed GBK texts of at most 255 bytes.
namespace his::interfaces {

inline constexpr auto CitizenCardLibraryName = "SMK_DLL.dll";
inline constexpr auto CitizenCardLoadFailedText = "不能加载SMK_DLL.dll，请拷贝该文件到应用程序目录下！";

// The library is there but cannot be used (not loadable, or without the entry).
class CitizenCardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A call's outcome: the service's answer, or no answer because the library is missing. A missing
// library is a failure: nothing was sent.
struct CitizenAnswer {
    bool called = false;
    QString text;
    // The service refused ("error" in its answer) or was never reached.
    bool refused() const { return !called || text.contains(QLatin1String("error"), Qt::CaseInsensitive); }
};

// The thirteen holder texts: card id, name, sex, birth date, nation code, identity number,
// nationality, home address, postcode, telephone, occupation, e-mail, remark.
using CitizenHolder = std::array<QString, 13>;

CitizenAnswer CallSmkPWebRegister(const CitizenHolder& holder);
CitizenAnswer CallSmkPWebChangeBrxx(const CitizenHolder& holder);
CitizenAnswer CallSmkPWebChangeSSID(const QString& first, const QString& second);
CitizenAnswer CallSmkPWebBuildTSID(const QString& issuerCode);
// The fifteen texts of the holder of a citizen-card id into `fields`.
CitizenAnswer CallSmkPWebGetFullBrxx(const QString& cardId, QStringList& fields);

// Registers (mode 0) or changes (mode 1) the holder of the card with the service and records the
// outcome on the card (SCBZ00 "1"/"0", "4"/"3") in a save of its own; a refusal or a missing
// library is shown. True when there was nothing to send or the service accepted.
bool SubmitCitizenInfo(Ask& ask, db::Connection& db, const QString& cardNo, int mode);

} // namespace his::interfaces
