#pragma once

#include "theme.h"

#include <QHash>
#include <QSharedData>
#include <QString>

namespace Velloram
{
// The look of one text style, as a theme or an itemData gives it. A colour
// of 0 is "not set"; the has-bits say which flag bits are set.
struct TextStyleRecord {
    enum Flag : quint8 {
        Bold = 0x01,
        Italic = 0x02,
        Underline = 0x04,
        StrikeThrough = 0x08,
        HasBold = 0x10,
        HasItalic = 0x20,
        HasUnderline = 0x40,
        HasStrikeThrough = 0x80,
    };

    QRgb textColor = 0;
    QRgb backgroundColor = 0;
    QRgb selectedTextColor = 0;
    QRgb selectedBackgroundColor = 0;
    quint8 flags = 0;
};

class ThemeData : public QSharedData
{
public:
    // The process-wide empty data behind every invalid Theme.
    static ThemeData *emptyData();
    static ThemeData *get(const Theme &theme) { return theme.m_data.data(); }
    // A handle taking a share of data.
    static Theme toTheme(ThemeData *data) { return Theme(data); }

    // Reads name and revision only; true when the file has a metadata object.
    bool readHeader(const QString &path);
    // Reads the whole file once, on the first style or colour query.
    void completeLoad();

    int revision() const { return m_revision; }
    const QString &name() const { return m_name; }
    const QString &filePath() const { return m_filePath; }

    const TextStyleRecord &textStyle(Theme::TextStyle style);
    QRgb editorColor(Theme::EditorColorRole role);
    TextStyleRecord customStyle(const QString &definitionName, const QString &formatName);

private:
    int m_revision = 0;
    QString m_name;
    QString m_filePath;
    bool m_fullyLoaded = false;
    TextStyleRecord m_textStyles[Theme::Others + 1] = {};
    QHash<QString, QHash<QString, TextStyleRecord>> m_customStyles;
    QRgb m_editorColors[Theme::TemplateReadOnlyPlaceholder + 1] = {};
};
}
