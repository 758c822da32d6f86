/*
 * Defines the one Log category object that qCWarning(Log) calls refer to.
 */
#include "logging_p.h"

namespace Velloram
{
Q_LOGGING_CATEGORY(Log, "orvane.velloram", QtInfoMsg)
}
