/*
 * Gives a small value handle to a shared style record. Copies share one FormatPrivate until a
 * writer detaches through FormatPrivate::detachAndGet, and queries that depend on colours or font
 * traits take the theme as an argument.
 */
#pragma once

#include <Velloram/theme.h>
#include <Velloram/velloram_export.h>

#include <QColor>
#include <QExplicitlySharedDataPointer>
#include <QString>

namespace Velloram
{
class FormatPrivate;

// One itemData of a definition: a default text style plus optional overrides,
// resolved against a theme on every query.
class VELLORAM_EXPORT Format
{
public:
    // The copy operations and destructor need FormatPrivate complete, so define them where
    // format_p.h is included, not inline here.
    Format();
    Format(const Format &other);
    ~Format();
    Format &operator=(const Format &other);

    bool isValid() const;
    QString name() const;
    int id() const;
    Theme::TextStyle textStyle() const;

    bool isDefaultTextStyle(const Theme &theme) const;
    bool hasTextColor(const Theme &theme) const;
    QColor textColor(const Theme &theme) const;
    QColor selectedTextColor(const Theme &theme) const;
    bool hasBackgroundColor(const Theme &theme) const;
    QColor backgroundColor(const Theme &theme) const;
    QColor selectedBackgroundColor(const Theme &theme) const;
    bool isBold(const Theme &theme) const;
    bool isItalic(const Theme &theme) const;
    bool isUnderline(const Theme &theme) const;
    bool isStrikeThrough(const Theme &theme) const;
    bool spellCheck() const;

    bool hasBoldOverride() const;
    bool hasItalicOverride() const;
    bool hasUnderlineOverride() const;
    bool hasStrikeThroughOverride() const;
    bool hasTextColorOverride() const;
    bool hasBackgroundColorOverride() const;
    bool hasSelectedTextColorOverride() const;
    bool hasSelectedBackgroundColorOverride() const;

private:
    friend class FormatPrivate;
    // This pointer type never detaches by itself: writing through it directly would change every
    // copy.
    QExplicitlySharedDataPointer<FormatPrivate> d;
};
}

// Lets Qt containers move a Format bytewise, which holds while no member points into the object
// itself.
Q_DECLARE_TYPEINFO(Velloram::Format, Q_RELOCATABLE_TYPE);
