#pragma once

// The charge fixture is shared from tests/support; suites written against this path still build.
#include "support/ChargeEngineDbTest.h"
