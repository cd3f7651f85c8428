#pragma once

#include "printing/ui/TFormRpPreview.h"

namespace his::invoice {

// The invoices preview in the common overprint preview.
using printing::TFormRpPreview;

} // namespace his::invoice
