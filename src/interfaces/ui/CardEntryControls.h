#pragma once

#include "interfaces/engine/MagneticCardEntry.h"

#include <QColor>
#include <QString>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QWidget;

// The window half of the magnetic card entry (MagneticCardEntry.h).
namespace his::interfaces {

// Prepares a window's card button and card-number edit for the card kinds in use: the button
// shows only when IC kinds exist; without a magnetic kind the edit is read-only, out of the tab
// order and takes the colour.
void ApplyCardEntryMode(QAbstractButton* button, QLineEdit* edit, const QColor& readOnlyColour);

// The key routine of a card-number edit, called from its key handler before the key reaches the
// edit; see MagneticCardEntered for state and displayMode. key: a Qt::Key. True when the card was
// accepted and the edit shows the number.
bool MagneticCardKeyPress(const QString& state, const QString& displayMode, QWidget* edit, int key);
// The same, giving the accepted card (number, owner, face and record numbers); nothing otherwise.
std::optional<MagneticCardOutcome> MagneticCardKeyEntry(const QString& state, const QString& displayMode, QWidget* edit, int key);

} // namespace his::interfaces
