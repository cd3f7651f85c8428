/*
 * Defines the Qt logging category with the name "his.common".
 */
#include "common/engine/CommonLog.h"

Q_LOGGING_CATEGORY(lcCommon, "his.common")
