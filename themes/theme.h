/*
 * Declares a value type for asking a theme about its looks, together with the enums that name what
 * can be asked. Copies share one reference-counted data object. The enum values serve as array
 * indexes in ThemeData, and their key names are looked up in the theme's JSON.
 */
#pragma once

#include <Velloram/velloram_export.h>

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QRgb>
#include <QString>

namespace Velloram
{
class ThemeData;
class RepositoryPrivate;

// Colours and font flags for the 31 text styles and 28 editor roles; a cheap
// handle to shared, lazily completed data.
class VELLORAM_EXPORT Theme
{
    Q_GADGET
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString translatedName READ translatedName)
public:
    enum TextStyle {
        Normal = 0,
        Keyword,
        Function,
        Variable,
        ControlFlow,
        Operator,
        BuiltIn,
        Extension,
        Preprocessor,
        Attribute,
        Char,
        SpecialChar,
        String,
        VerbatimString,
        SpecialString,
        Import,
        DataType,
        DecVal,
        BaseN,
        Float,
        Constant,
        Comment,
        Documentation,
        Annotation,
        CommentVar,
        RegionMarker,
        Information,
        Warning,
        Alert,
        Error,
        // Has to stay last: arrays are sized Others + 1, loops run up to it and larger values are
        // refused.
        Others
    };
    Q_ENUM(TextStyle)

    enum EditorColorRole {
        // The legacy key table in themedata.cpp is indexed by these values, so a new role needs
        // its key at the same position there.
        BackgroundColor = 0,
        TextSelection,
        CurrentLine,
        SearchHighlight,
        ReplaceHighlight,
        BracketMatching,
        TabMarker,
        SpellChecking,
        IndentationLine,
        IconBorder,
        CodeFolding,
        LineNumbers,
        CurrentLineNumber,
        WordWrapMarker,
        ModifiedLines,
        SavedLines,
        Separator,
        MarkBookmark,
        MarkBreakpointActive,
        MarkBreakpointReached,
        MarkBreakpointDisabled,
        MarkExecution,
        MarkWarning,
        MarkError,
        TemplateBackground,
        TemplatePlaceholder,
        TemplateFocusedPlaceholder,
        TemplateReadOnlyPlaceholder
    };
    Q_ENUM(EditorColorRole)

    Theme();
    // Defined in theme.cpp because copying and releasing the pointer need the complete ThemeData.
    Theme(const Theme &other);
    ~Theme();
    Theme &operator=(const Theme &other);

    bool isValid() const;
    QString name() const;
    QString translatedName() const;
    bool isReadOnly() const;
    QString filePath() const;

    QRgb textColor(TextStyle style) const;
    QRgb selectedTextColor(TextStyle style) const;
    QRgb backgroundColor(TextStyle style) const;
    QRgb selectedBackgroundColor(TextStyle style) const;
    bool isBold(TextStyle style) const;
    bool isItalic(TextStyle style) const;
    bool isUnderline(TextStyle style) const;
    bool isStrikeThrough(TextStyle style) const;

    QRgb editorColor(EditorColorRole role) const;

private:
    friend class RepositoryPrivate;
    friend class ThemeData;
    friend class Format;
    explicit Theme(ThemeData *data);

    // Does not detach, so a lazy load through one handle serves its copies, and const getters can
    // call the non-const loaders.
    QExplicitlySharedDataPointer<ThemeData> m_data;
};
}

Q_DECLARE_TYPEINFO(Velloram::Theme, Q_RELOCATABLE_TYPE);
