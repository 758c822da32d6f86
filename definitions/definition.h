/*
 * Declares the handle through which callers use a syntax definition. It is a value type around one
 * shared pointer: copying is cheap, and copies see the same data, including changes made with
 * setKeywordList(). Comparison goes by file path rather than by pointer.
 */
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

// Where a single-line comment marker belongs on its line.
enum class CommentPosition {
    StartOfLine = 0,
    AfterWhitespace = 1,
};

// Handle to one syntax definition. Metadata answers at once; content queries
// load the definition file on first use.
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
    // Creates a handle with empty data of its own, not a null one, so its getters can be called.
    Definition();
    Definition(const Definition &other);
    Definition(Definition &&other) noexcept;
    ~Definition();
    Definition &operator=(const Definition &other);
    Definition &operator=(Definition &&other) noexcept;

    bool operator==(const Definition &other) const;
    bool operator!=(const Definition &other) const { return !(*this == other); }

    bool isValid() const;
    QString filePath() const;
    QString name() const;
    QStringList alternativeNames() const;
    QString translatedName() const;
    QString section() const;
    QString translatedSection() const;
    QStringList mimeTypes() const;
    QStringList extensions() const;
    int version() const;
    int priority() const;
    bool isHidden() const;
    QString style() const;
    QString indenter() const;
    QString author() const;
    QString license() const;

    bool isWordDelimiter(QChar c) const;
    bool isWordWrapDelimiter(QChar c) const;
    bool foldingEnabled() const;
    bool indentationBasedFoldingEnabled() const;
    QStringList foldingIgnoreList() const;
    QStringList keywordLists() const;
    QStringList keywordList(const QString &name) const;
    // Replaces the words of an existing list for every handle sharing the data. Returns false, and
    // creates nothing, when no list has that name.
    bool setKeywordList(const QString &name, const QStringList &content);
    QList<Format> formats() const;
    // Direct and indirect includes, each once and without this definition itself; the order
    // carries no meaning.
    QList<Definition> includedDefinitions() const;
    QString singleLineCommentMarker() const;
    CommentPosition singleLineCommentPosition() const;
    QPair<QString, QString> multiLineCommentMarker() const;
    QList<QPair<QChar, QString>> characterEncodings() const;

private:
    friend class DefinitionData;
    // Private, so apart from this class only DefinitionData can wrap existing data in a handle.
    explicit Definition(std::shared_ptr<DefinitionData> dd);
    std::shared_ptr<DefinitionData> d;
};
}

Q_DECLARE_METATYPE(Velloram::Definition)
