/*
 * Defines the lcApi category declared in the header, for any file including ApiLog.h.
 */
#include "api/ApiLog.h"

Q_LOGGING_CATEGORY(lcApi, "spinwell.api")
