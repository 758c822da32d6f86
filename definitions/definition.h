#pragma once

#include <Velloram/format.h>
#include <Velloram/velloram_export.h>

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace Velloram
{
// Only declared here, so its layout can change without touching users of this header.
class DefinitionData;

/// Where a single-line comment marker belongs on its line.
enum class CommentPosition {
    /// In the first column.
    StartOfLine = 0,
    /// After the line's leading whitespace.
    AfterWhitespace = 1,
};

/// Handle to one syntax definition. Metadata answers at once; content queries
/// load the definition file on first use.
class VELLORAM_EXPORT Definition
{
    Q_GADGET
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString translatedName READ translatedName)
    Q_PROPERTY(QString section READ section)
    Q_PROPERTY(QString translatedSection READ translatedSection)
    Q_PROPERTY(QString author READ author)
    Q_PROPERTY(QString license READ license)
public:
    /// Constructs the invalid definition, named "None", without file and repository. Two such definitions compare equal.
    Definition();
    /// Constructs a handle that shares \a other's definition.
    Definition(const Definition &other);
    /// Takes over \a other's definition; \a other may then only be assigned to or destroyed.
    Definition(Definition &&other) noexcept;
    /// Releases this handle. The definition's data lives as long as a handle or its repository holds it.
    ~Definition();
    /// Makes this handle share \a other's definition.
    Definition &operator=(const Definition &other);
    /// Takes over \a other's definition; \a other may then only be assigned to or destroyed.
    Definition &operator=(Definition &&other) noexcept;

    /// True when both handles name the same file (filePath()). Handles without a file, such as Definition() and handles made invalid by a reload, are equal.
    bool operator==(const Definition &other) const;
    /// The negation of operator==().
    bool operator!=(const Definition &other) const { return !(*this == other); }

    /// True when the definition belongs to a repository and has a file and a name. False for Definition(), after the repository reloaded or was destroyed.
    bool isValid() const;
    /// The definition file, a resource path for built-in definitions; empty for an invalid definition.
    QString filePath() const;
    /// The language name, as the repository looks it up ("C++"); "None" for Definition().
    QString name() const;
    /// Other names the language goes by, which Repository::definitionForName() also accepts.
    QStringList alternativeNames() const;
    /// name() translated in the context "Language" through the installed translation catalogs; name() itself when there is no translation. The first answer is kept until the definition is reloaded.
    QString translatedName() const;
    /// The menu section, such as "Sources" or "Markup".
    QString section() const;
    /// section() translated in the context "Language Section"; section() itself when there is no translation.
    QString translatedSection() const;
    /// The MIME types the definition is for.
    QStringList mimeTypes() const;
    /// The file-name patterns the definition is for, with "*" and "?" wildcards ("*.cpp", "Makefile").
    QStringList extensions() const;
    /// The definition file's own version; of two files with one name the higher version wins.
    int version() const;
    /// The priority among definitions that match the same file name; higher goes first.
    int priority() const;
    /// True for helper definitions that only others include; they are not offered to users.
    bool isHidden() const;
    /// The style text of the language header, such as the indentation style it suggests; empty when none.
    QString style() const;
    /// The name of the indenter the definition suggests; empty when none.
    QString indenter() const;
    /// The definition's authors, as the file gives them.
    QString author() const;
    /// The definition's licence, as the file gives it.
    QString license() const;

    /// True when \a c separates words for the definition's keyword and word rules. Loads the definition.
    bool isWordDelimiter(QChar c) const;
    /// True when a line may be wrapped at \a c. Loads the definition.
    bool isWordWrapDelimiter(QChar c) const;
    /// True when the definition or one it includes has folding regions or folds by indentation. Loads the definition.
    bool foldingEnabled() const;
    /// True when the definition folds by indentation. Loads the definition.
    bool indentationBasedFoldingEnabled() const;
    /// Patterns of lines that indentation-based folding skips. Loads the definition.
    QStringList foldingIgnoreList() const;
    /// The names of the definition's keyword lists, in no particular order. Reads the keyword lists of the file if that has not happened yet.
    QStringList keywordLists() const;
    /// The words of the keyword list \a name, as the list holds them; an empty list when there is no such list.
    QStringList keywordList(const QString &name) const;
    /// Replaces the words of the keyword list \a name by \a content, for every handle to this definition and every highlighter using it. Returns false, changing nothing, when there is no list of that name.
    bool setKeywordList(const QString &name, const QStringList &content);
    /// Every format of the definition, in the order of the file's itemData elements (ascending Format::id()). Loads the definition; empty when it cannot be loaded.
    QList<Format> formats() const;
    /// The definitions this one uses, directly or through others, each once and without this one; empty when there are none. Loads the definition.
    QList<Definition> includedDefinitions() const;
    /// The marker that starts a comment to the end of the line ("//"); empty when the language has none. Loads the definition.
    QString singleLineCommentMarker() const;
    /// Where the single-line comment marker goes when a line is commented out. Loads the definition.
    CommentPosition singleLineCommentPosition() const;
    /// The start and end markers of a block comment ("/*", "*/"); empty texts when the language has none. Loads the definition.
    QPair<QString, QString> multiLineCommentMarker() const;
    /// Characters and the texts that encode them in the language, such as LaTeX's "\\\"a" for "ä", in file order. Loads the definition.
    QList<QPair<QChar, QString>> characterEncodings() const;

private:
    friend class DefinitionData;
    // Private, so apart from this class only DefinitionData can wrap existing data in a handle.
    explicit Definition(std::shared_ptr<DefinitionData> dd);
    std::shared_ptr<DefinitionData> d;
};
}

Q_DECLARE_METATYPE(Velloram::Definition)
