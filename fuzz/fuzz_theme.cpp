// A theme file: the header pass of a repository scan, then the full load
// behind the first query, then every query there is.
#include "definition.h"
#include "format.h"
#include "fuzzsupport.h"
#include "repository.h"
#include "themedata_p.h"

using namespace Velloram;

namespace
{
QString s_path;
QList<Format> s_formats;
QString s_definitionName;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Must run before the static repository is built, which would otherwise see the real data
    // directories.
    Fuzz::initialize();
    s_path = Fuzz::workDirectory() + QStringLiteral("/fuzzed.theme");
    // Kept for the whole run: its formats are asked about every theme.
    static Repository repository;
    const Definition definition = repository.definitionForName(QStringLiteral("C++"));
    // The theme is asked about the formats of a real definition, so that custom styles given for
    // that definition's name can take effect.
    s_formats = definition.formats();
    s_definitionName = definition.name();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!Fuzz::writeFile(s_path, data, size))
        abort();
    auto *themeData = new ThemeData;
    // Nothing here deletes themeData, and the raw pointer is used only while theme is in scope.
    const Theme theme = ThemeData::toTheme(themeData);
    // A rejected header is an ordinary outcome for broken input, so the run ends without an error.
    if (!themeData->readHeader(s_path))
        return 0;
    (void)theme.name();
    (void)theme.translatedName();
    (void)theme.isReadOnly();
    // Others is taken as the last text style and included in the loop; a style added after it
    // would go untested unless the bound moves.
    for (int style = 0; style <= Theme::Others; ++style) {
        const auto textStyle = Theme::TextStyle(style);
        (void)theme.textColor(textStyle);
        (void)theme.selectedTextColor(textStyle);
        (void)theme.backgroundColor(textStyle);
        (void)theme.selectedBackgroundColor(textStyle);
        (void)theme.isBold(textStyle);
        (void)theme.isItalic(textStyle);
        (void)theme.isUnderline(textStyle);
        (void)theme.isStrikeThrough(textStyle);
    }
    // The same holds for the editor colours, with TemplateReadOnlyPlaceholder as the last role.
    for (int role = 0; role <= Theme::TemplateReadOnlyPlaceholder; ++role)
        (void)theme.editorColor(Theme::EditorColorRole(role));
    for (const Format &format : std::as_const(s_formats)) {
        (void)format.isDefaultTextStyle(theme);
        (void)format.textColor(theme);
        (void)format.selectedTextColor(theme);
        (void)format.backgroundColor(theme);
        (void)format.selectedBackgroundColor(theme);
        (void)format.isBold(theme);
        (void)format.isItalic(theme);
        (void)format.isUnderline(theme);
        (void)format.isStrikeThrough(theme);
        (void)themeData->customStyle(s_definitionName, format.name());
    }
    return 0;
}
