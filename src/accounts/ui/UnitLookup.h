#pragma once

#include <QtGlobal>

class QWidget;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::accounts {

// The contracted-unit look-up of the account windows: the active units of VW_BM_TYDWB0 (name,
// number, pinyin and wubi initials, bank account, the hidden DWID00), found by any of them. Its
// text comes from a chosen row only.
widgets::TInputEditBDE* unitLookup(QWidget* parent, const char* name);
// The operator's look-up settings (field, rows, match mode), copied into any look-up edit when its
// window shows.
void applyOperatorLookupSettings(widgets::TInputEditBDE& edit);
// DWID00 of the chosen row while the edit still shows it; 0 otherwise.
qint64 chosenUnitId(const widgets::TInputEditBDE& edit);

} // namespace his::accounts
