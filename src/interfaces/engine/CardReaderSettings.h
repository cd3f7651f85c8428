#pragma once

#include "CardReading.h"

#include <QString>
#include <array>

// The card-reader settings of a workstation: the readers, their ports, models and card kinds, as
// the settings window shows and confirms them, and their section ICK of Login.INI.
namespace his::interfaces {

inline constexpr int UsbReaderPort = 100;

struct CardReaderSetup {
    int count = 1;                             // 1 to 4
    bool portHeld = false;                     // the insurance client holds the reader port
    std::array<int, MaxCardReaders> ports{};   // 1-4 serial ports, 100 USB
    std::array<QString, MaxCardReaders> models, patientKinds;
    QString staffKind, insuranceKind;
};

// What the window shows of the running configuration; the port-held flag and the ports are
// brought to what the window can show (a port of 5 or more is USB, one below 1 the first port
// for the readers in use, else 0), in the running configuration too.
CardReaderSetup ShowCardReaderSetup();
// The confirmed choice: the ICK texts and the reader configuration rebuilt from them.
void ApplyCardReaderSetup(const CardReaderSetup& setup);
// SaveCardReaderSettings: COM, ICKJ, YGKL, YGKL2 (only when set), BRKL and YBKL of section ICK of
// Login.INI in `folder`; COMIN is never written, so the port-held choice lasts this run only.
void SaveCardReaderSettings(const QString& folder);

} // namespace his::interfaces
