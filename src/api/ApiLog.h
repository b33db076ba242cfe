#pragma once

#include <QLoggingCategory>

// The diagnostic log of server access and of the services built on it.
Q_DECLARE_LOGGING_CATEGORY(lcApi)
