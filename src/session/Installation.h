#pragma once

#include "session/LoginIni.h"

#include <QString>
#include <stdexcept>

namespace his::session {

// A bad installation settings file: the text names the file and the key, never the value.
class InstallationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Constants the installation chooses once. Every writer and reader of the stored password forms
// must use the same ones: changing one makes the forms already stored unreadable.
struct Installation {
    QString desKeyText;          // 14 characters; its first eight are the DES key of the key part
    QString legacyKeyText;       // 8 characters; the legacy form uses the first seven
    QString emptyPasswordText;   // ten digits that stand for the empty password in the legacy form
    // Each output position j of a group takes the group's character at position perm[j] (1-based).
    QString legacyPermutation5;
    QString legacyPermutation4;
    QString legacyPermutation3;
    // The bootstrap account that a workstation without FirstLogin.INI connects with.
    QString bootstrapUserName;
    QString bootstrapPassword;
    QString bootstrapUserNameKeyText;   // 7 characters
    QString bootstrapPasswordKeyText;   // 7 characters
};

// The settings file in the workstation folder; optional, every key defaults to the compiled-in value.
inline constexpr auto InstallationFileName = "installation.ini";

Installation defaultInstallation();
// Reads a settings file over the defaults (a missing file gives the defaults) and validates the
// result. Throws InstallationError.
Installation loadInstallation(const QString& path);
// The workstation's settings (read at each call, so a bad file fails every use alike).
Installation installation();
// Logs a warning when the workstation has no settings file: the built-in keys and bootstrap
// account, the same in every installation of the program, are in use.
void WarnWhenInstallationBuiltIn();

// The values FirstLogin.INI holds by default.
FirstLoginEntries defaultFirstLoginEntries();

} // namespace his::session
