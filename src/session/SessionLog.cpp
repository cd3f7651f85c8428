/*
 * Defines the Qt logging category that session messages are filtered by.
 */
#include "SessionLog.h"

Q_LOGGING_CATEGORY(lcSession, "his.session")
