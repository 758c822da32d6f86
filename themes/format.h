#pragma once

#include <Velloram/theme.h>
#include <Velloram/velloram_export.h>

#include <QColor>
#include <QExplicitlySharedDataPointer>
#include <QString>

namespace Velloram
{
class FormatPrivate;

/// One itemData of a definition: a default text style plus optional overrides,
/// resolved against a theme on every query.
class VELLORAM_EXPORT Format
{
public:
    /// Constructs the invalid format: no name, id 0, every style from the theme's Normal text style.
    Format();
    /// Constructs a handle that shares \a other's format.
    Format(const Format &other);
    /// Releases this handle. A format stays usable while a handle holds it, even after its definition was reloaded.
    ~Format();
    /// Makes this handle share \a other's format.
    Format &operator=(const Format &other);

    /// True when the format has a name, as every format read from a definition has.
    bool isValid() const;
    /// The itemData name, such as "Keyword"; empty for the invalid format.
    QString name() const;
    /// A small number unique among the formats of one repository, for indexing tables by format; 0 for the invalid format.
    int id() const;
    /// The theme text style the format is based on; Theme::Normal when the definition names none or an unknown one.
    Theme::TextStyle textStyle() const;

    /// True when, in \a theme, the format looks exactly like Normal text: same colours and font flags.
    bool isDefaultTextStyle(const Theme &theme) const;
    /// True when the format has a text colour in \a theme that differs from the theme's Normal text colour.
    bool hasTextColor(const Theme &theme) const;
    /// The text colour in \a theme: the theme's custom style for this definition and format, else the definition's own colour, else the colour of textStyle(). A transparent colour when none is set.
    QColor textColor(const Theme &theme) const;
    /// The text colour inside a selection, resolved as textColor().
    QColor selectedTextColor(const Theme &theme) const;
    /// True when the format has a background colour in \a theme that differs from the theme's Normal background.
    bool hasBackgroundColor(const Theme &theme) const;
    /// The background colour in \a theme, resolved as textColor(); transparent when none is set.
    QColor backgroundColor(const Theme &theme) const;
    /// The background colour inside a selection, resolved as textColor().
    QColor selectedBackgroundColor(const Theme &theme) const;
    /// Whether the text is bold in \a theme: the theme's custom style, else the definition's own flag, else textStyle()'s.
    bool isBold(const Theme &theme) const;
    /// Whether the text is italic in \a theme, resolved as isBold().
    bool isItalic(const Theme &theme) const;
    /// Whether the text is underlined in \a theme, resolved as isBold().
    bool isUnderline(const Theme &theme) const;
    /// Whether the text is struck through in \a theme, resolved as isBold().
    bool isStrikeThrough(const Theme &theme) const;
    /// Whether text of this format is subject to spell checking; true unless the definition says otherwise.
    bool spellCheck() const;

    /// True when the definition itself sets bold for this format, whatever the theme says. The other override queries answer the same for their property.
    bool hasBoldOverride() const;
    /// True when the definition itself sets italic for this format.
    bool hasItalicOverride() const;
    /// True when the definition itself sets underline for this format.
    bool hasUnderlineOverride() const;
    /// True when the definition itself sets strike-through for this format.
    bool hasStrikeThroughOverride() const;
    /// True when the definition itself gives this format a text colour.
    bool hasTextColorOverride() const;
    /// True when the definition itself gives this format a background colour.
    bool hasBackgroundColorOverride() const;
    /// True when the definition itself gives this format a selected text colour.
    bool hasSelectedTextColorOverride() const;
    /// True when the definition itself gives this format a selected background colour.
    bool hasSelectedBackgroundColorOverride() const;

private:
    friend class FormatPrivate;
    QExplicitlySharedDataPointer<FormatPrivate> d;
};
}

Q_DECLARE_TYPEINFO(Velloram::Format, Q_RELOCATABLE_TYPE);
