#pragma once

#include "QtPrinters.h"
#include "platform/report/Page.h"

#include <QPointF>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// Assertions on the page model of a printout: what text stands where, page by page.
namespace his::test {

struct FoundText {
    int page = 0;   // from 0
    const report::TextItem* item = nullptr;
};

// Texts of a page in reading order: lines top to bottom (tops within lineToleranceMm make one
// line), each line left to right.
QStringList pageTexts(const report::Page& page, double lineToleranceMm = 1.0);
std::vector<FoundText> findText(const report::Document& document, const QString& text);
std::vector<FoundText> findTextContaining(const report::Document& document, const QString& part);
// The text item of that name on the page, or nullptr.
const report::TextItem* textNamed(const report::Page& page, const QString& name);

// The text's box has its top-left corner at the position (millimetres), within the tolerance.
::testing::AssertionResult hasTextAt(const report::Page& page, const QString& text, QPointF topLeftMm,
                                     double toleranceMm = 0.2);
// On failure, lists the texts of every page.
::testing::AssertionResult hasPageCount(const report::Document& document, int pages);

} // namespace his::test
