#pragma once

#include "Page.h"

#include <QFont>
#include <QString>
#include <vector>

namespace his::report {

// Maps Windows family names ("宋体", "SimSun", "黑体" ...) to the installed CJK fonts, for the
// printouts and for any window that names them. The start-up installs them before the first
// window, so a window looks the same before and after the first print; later calls refill the
// table only when it has lost them.
void installFontSubstitutions();
QFont qtFont(const TextFont& font);

// Text measured at a fixed resolution, so the page model is the same on every machine and
// without a screen.
double textWidthMm(const TextFont& font, const QString& text);
double lineSpacingMm(const TextFont& font);

struct TextLine {
    QString text;
    QPointF baselineMm;   // left end of the baseline
    double widthMm = 0;
};

struct TextBlock {
    QRectF boxMm;         // the item's box, sized where the item left width or height at 0
    std::vector<TextLine> lines;
    double heightMm = 0;  // of all lines
};

// Breaks an item's text into lines (at "\n"; at line-break opportunities when it wraps, inside
// a word only when the word alone is too wide) and places them by its alignment.
TextBlock layoutText(const TextItem& item);

} // namespace his::report
