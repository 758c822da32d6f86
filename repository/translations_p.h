#pragma once

namespace Velloram
{
// Installs the library's translation catalogs for the system locale into the
// application and watches for language changes. Runs by itself when the
// application object is constructed; safe to call from any thread.
void installTranslationCatalogs();
}
