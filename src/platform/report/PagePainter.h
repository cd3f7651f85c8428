#pragma once

#include "Page.h"

class QPainter;

namespace his::report {

// Draws a page with its top-left paper corner at the device origin, at the device's resolution:
// positions come from the page model, fonts keep their point sizes.
void paintPage(QPainter& painter, const Page& page);

} // namespace his::report
