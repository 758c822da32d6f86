/*
 * Answers queries on a theme handle from the ThemeData it points to, which copies of the handle
 * share. Style and colour getters go through textStyle() or editorColor(), so the first of them
 * loads the whole file, while name and path need just the header. A default handle points to the
 * shared empty data.
 */
#include "theme.h"
#include "themedata_p.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Velloram
{
Theme::Theme()
    : m_data(ThemeData::emptyData())
{
}

Theme::Theme(ThemeData *data)
    : m_data(data)
{
}

Theme::Theme(const Theme &other) = default;
Theme::~Theme() = default;
Theme &Theme::operator=(const Theme &other) = default;

bool Theme::isValid() const
{
    // Compares identity, not content: a handle to other data counts as valid even if its file did
    // not load.
    return m_data.data() != ThemeData::emptyData();
}

QString Theme::name() const
{
    return m_data->name();
}

QString Theme::translatedName() const
{
    if (!isValid())
        return QString();
    return QCoreApplication::translate("Theme", m_data->name().toUtf8().constData());
}

bool Theme::isReadOnly() const
{
    // A path under ":/" is a Qt resource, which cannot be written.
    const QString &path = m_data->filePath();
    if (path.isEmpty() || path.startsWith(QLatin1StringView(":/")))
        return true;
    return !QFileInfo(path).isWritable();
}

QString Theme::filePath() const
{
    return m_data->filePath();
}

QRgb Theme::textColor(TextStyle style) const
{
    return m_data->textStyle(style).textColor;
}

QRgb Theme::selectedTextColor(TextStyle style) const
{
    return m_data->textStyle(style).selectedTextColor;
}

QRgb Theme::backgroundColor(TextStyle style) const
{
    return m_data->textStyle(style).backgroundColor;
}

QRgb Theme::selectedBackgroundColor(TextStyle style) const
{
    return m_data->textStyle(style).selectedBackgroundColor;
}

bool Theme::isBold(TextStyle style) const
{
    // False both for an explicit false and for a missing key; HasBold tells them apart.
    return m_data->textStyle(style).flags & TextStyleRecord::Bold;
}

bool Theme::isItalic(TextStyle style) const
{
    return m_data->textStyle(style).flags & TextStyleRecord::Italic;
}

bool Theme::isUnderline(TextStyle style) const
{
    return m_data->textStyle(style).flags & TextStyleRecord::Underline;
}

bool Theme::isStrikeThrough(TextStyle style) const
{
    return m_data->textStyle(style).flags & TextStyleRecord::StrikeThrough;
}

QRgb Theme::editorColor(EditorColorRole role) const
{
    return m_data->editorColor(role);
}
}
