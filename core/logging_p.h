#pragma once

#include <QLoggingCategory>

namespace Velloram
{
// The library's one logging category, "orvane.velloram"; info and above shown by default.
Q_DECLARE_LOGGING_CATEGORY(Log)
}
