/*
 * Marks symbols as exported while building the library, imported when using it.
 */
#pragma once

#include <QtGlobal>

#if defined(VELLORAM_BUILDING_LIBRARY)
#define VELLORAM_EXPORT Q_DECL_EXPORT
#else
#define VELLORAM_EXPORT Q_DECL_IMPORT
#endif
