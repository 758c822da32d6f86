#pragma once

#include <Velloram/velloram_export.h>

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QRgb>
#include <QString>

namespace Velloram
{
class ThemeData;

/// Colours and font flags for the 31 text styles and 28 editor roles; a cheap
/// handle to shared, lazily completed data.
class VELLORAM_EXPORT Theme
{
    Q_GADGET
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString translatedName READ translatedName)
public:
    /// The default text styles that formats are based on; a theme gives each its colours and font flags.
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

    /// The colours a theme gives an editor around the text: background, selection, current line, gutter, marks and so on.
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

    /// Constructs the invalid theme: no name, every colour 0 (not set), every flag false.
    Theme();
    /// Constructs a handle that shares \a other's theme.
    Theme(const Theme &other);
    /// Releases this handle.
    ~Theme();
    /// Makes this handle share \a other's theme.
    Theme &operator=(const Theme &other);

    /// True for a theme read from a theme file; false for Theme() and for a name the repository does not know.
    bool isValid() const;
    /// The theme's name, as the repository looks it up; empty for the invalid theme.
    QString name() const;
    /// name() translated in the context "Theme"; name() itself when there is no translation.
    QString translatedName() const;
    /// True when the theme file cannot be written, as for the built-in themes.
    bool isReadOnly() const;
    /// The theme file, a resource path for built-in themes; empty for the invalid theme.
    QString filePath() const;

    /// The text colour of \a style as 0xAARRGGBB; 0 when the theme sets none, or \a style is out of range. The colours are read from the theme file on the first query.
    QRgb textColor(TextStyle style) const;
    /// The text colour of \a style inside a selection; 0 when not set.
    QRgb selectedTextColor(TextStyle style) const;
    /// The background colour of \a style; 0 when not set.
    QRgb backgroundColor(TextStyle style) const;
    /// The background colour of \a style inside a selection; 0 when not set.
    QRgb selectedBackgroundColor(TextStyle style) const;
    /// Whether \a style is bold; false when not set.
    bool isBold(TextStyle style) const;
    /// Whether \a style is italic; false when not set.
    bool isItalic(TextStyle style) const;
    /// Whether \a style is underlined; false when not set.
    bool isUnderline(TextStyle style) const;
    /// Whether \a style is struck through; false when not set.
    bool isStrikeThrough(TextStyle style) const;

    /// The editor colour of \a role as 0xAARRGGBB; 0 when the theme sets none, or \a role is out of range.
    QRgb editorColor(EditorColorRole role) const;

private:
    friend class ThemeData;
    friend class Format;
    explicit Theme(ThemeData *data);

    // Does not detach, so a lazy load through one handle serves its copies, and const getters can
    // call the non-const loaders.
    QExplicitlySharedDataPointer<ThemeData> m_data;
};
}

Q_DECLARE_TYPEINFO(Velloram::Theme, Q_RELOCATABLE_TYPE);
