/*
 * Works out how a format looks in a given theme, afresh on every query. Handles share one
 * reference-counted data object, which getters read directly and writers first detach. Colours and
 * font flags are looked up in three levels: the theme's custom style for this definition and
 * format name, the definition's own values, then the theme's default style. The comparisons with
 * Normal text build on those results, while the override queries look at the definition's values
 * alone and need no theme.
 */
#include "format.h"
#include "format_p.h"

#include "themedata_p.h"

namespace Velloram
{
namespace
{
FormatPrivate *sharedDefaultFormat()
{
    // The extra reference keeps it alive for the whole process and makes
    // every writer detach from it.
    static FormatPrivate *const data = [] {
        auto *d = new FormatPrivate;
        // The count starts at 0 and becomes 1 here, so the first handle raises it to 2. detach()
        // copies whenever the count is not 1, so the shared default is never written to.
        d->ref.ref();
        return d;
    }();
    return data;
}

ThemeData *themeData(const Theme &theme)
{
    return ThemeData::get(theme);
}
}

Format::Format()
    : d(sharedDefaultFormat())
{
}

// Defined here and not in the header, where FormatPrivate is incomplete: releasing the pointer
// needs the full type.
Format::Format(const Format &other) = default;
Format::~Format() = default;
Format &Format::operator=(const Format &other) = default;

// The pointer type is explicitly shared, so it does not copy by itself on write access; writing
// without detach() would change every handle of the format. Finish writing before copying the
// handle, as a copy shares the data again.
FormatPrivate *FormatPrivate::detachAndGet(Format &format)
{
    format.d.detach();
    return format.d.data();
}

bool Format::isValid() const
{
    return !d->name.isEmpty();
}

QString Format::name() const
{
    return d->name;
}

int Format::id() const
{
    return d->id;
}

Theme::TextStyle Format::textStyle() const
{
    return d->defaultStyle;
}

namespace
{
// Custom style over itemData over the theme's style: a custom colour is made
// opaque, the other two keep their alpha.
QColor resolveColor(QRgb custom, QRgb itemData, QRgb themeStyle)
{
    // Zero means "not set" at each level. A custom 0x80ff0000 comes out as opaque red, while the
    // same value from the itemData keeps its alpha of 0x80.
    if (custom)
        return QColor::fromRgb(custom);
    return QColor::fromRgba(itemData ? itemData : themeStyle);
}

bool resolveFlag(quint8 custom, quint8 itemData, bool themeStyle, quint8 valueBit, quint8 hasBit)
{
    // The has bit tells whether a level decides at all, the value bit what it decides. A custom
    // style with HasBold but not Bold gives false, even where the itemData and the theme say bold.
    if (custom & hasBit)
        return custom & valueBit;
    if (itemData & hasBit)
        return itemData & valueBit;
    return themeStyle;
}
}

QColor Format::textColor(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveColor(custom.textColor, d->style.textColor, theme.textColor(d->defaultStyle));
}

QColor Format::selectedTextColor(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveColor(custom.selectedTextColor, d->style.selectedTextColor, theme.selectedTextColor(d->defaultStyle));
}

QColor Format::backgroundColor(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveColor(custom.backgroundColor, d->style.backgroundColor, theme.backgroundColor(d->defaultStyle));
}

QColor Format::selectedBackgroundColor(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveColor(custom.selectedBackgroundColor, d->style.selectedBackgroundColor,
                        theme.selectedBackgroundColor(d->defaultStyle));
}

bool Format::hasTextColor(const Theme &theme) const
{
    if (textColor(theme) == QColor::fromRgba(theme.textColor(Theme::Normal)))
        return false;
    // Differing from Normal is not enough: with no level set, textColor() is transparent and
    // differs from an opaque Normal colour, yet there is no colour to apply.
    return d->style.textColor || theme.textColor(d->defaultStyle)
        || themeData(theme)->customStyle(d->definitionName, d->name).textColor;
}

bool Format::hasBackgroundColor(const Theme &theme) const
{
    if (backgroundColor(theme) == QColor::fromRgba(theme.backgroundColor(Theme::Normal)))
        return false;
    return d->style.backgroundColor || theme.backgroundColor(d->defaultStyle)
        || themeData(theme)->customStyle(d->definitionName, d->name).backgroundColor;
}

bool Format::isBold(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveFlag(custom.flags, d->style.flags, theme.isBold(d->defaultStyle), TextStyleRecord::Bold,
                       TextStyleRecord::HasBold);
}

bool Format::isItalic(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveFlag(custom.flags, d->style.flags, theme.isItalic(d->defaultStyle), TextStyleRecord::Italic,
                       TextStyleRecord::HasItalic);
}

bool Format::isUnderline(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveFlag(custom.flags, d->style.flags, theme.isUnderline(d->defaultStyle), TextStyleRecord::Underline,
                       TextStyleRecord::HasUnderline);
}

bool Format::isStrikeThrough(const Theme &theme) const
{
    const TextStyleRecord custom = themeData(theme)->customStyle(d->definitionName, d->name);
    return resolveFlag(custom.flags, d->style.flags, theme.isStrikeThrough(d->defaultStyle),
                       TextStyleRecord::StrikeThrough, TextStyleRecord::HasStrikeThrough);
}

bool Format::isDefaultTextStyle(const Theme &theme) const
{
    if (hasTextColor(theme) || hasBackgroundColor(theme))
        return false;
    // Selected colours have no query like hasTextColor(), so the resolved values are compared
    // directly, alpha included.
    if (selectedTextColor(theme).rgba() != theme.selectedTextColor(Theme::Normal))
        return false;
    if (selectedBackgroundColor(theme).rgba() != theme.selectedBackgroundColor(Theme::Normal))
        return false;
    // Compares with Normal's flags instead of with false: a bold format still counts as default
    // where Normal is bold too.
    return isBold(theme) == theme.isBold(Theme::Normal) && isItalic(theme) == theme.isItalic(Theme::Normal)
        && isUnderline(theme) == theme.isUnderline(Theme::Normal)
        && isStrikeThrough(theme) == theme.isStrikeThrough(Theme::Normal);
}

bool Format::spellCheck() const
{
    return d->spellCheck;
}

bool Format::hasBoldOverride() const
{
    // Tests the has bit, so a definition that explicitly turns bold off counts as an override as
    // well.
    return d->style.flags & TextStyleRecord::HasBold;
}

bool Format::hasItalicOverride() const
{
    return d->style.flags & TextStyleRecord::HasItalic;
}

bool Format::hasUnderlineOverride() const
{
    return d->style.flags & TextStyleRecord::HasUnderline;
}

bool Format::hasStrikeThroughOverride() const
{
    return d->style.flags & TextStyleRecord::HasStrikeThrough;
}

bool Format::hasTextColorOverride() const
{
    // Any nonzero value counts as a colour; 0 stands for none.
    return d->style.textColor;
}

bool Format::hasBackgroundColorOverride() const
{
    return d->style.backgroundColor;
}

bool Format::hasSelectedTextColorOverride() const
{
    return d->style.selectedTextColor;
}

bool Format::hasSelectedBackgroundColorOverride() const
{
    return d->style.selectedBackgroundColor;
}
}
