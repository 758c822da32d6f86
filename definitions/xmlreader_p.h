#pragma once

#include <QBuffer>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <deque>
#include <optional>
#include <vector>

namespace Velloram
{
// The part of QXmlStreamReader that reading definitions uses, with the same
// tokens, texts and line numbers. A document in the plain form definition
// files take (elements, attributes, text, comments, CDATA sections, a simple
// DOCTYPE, UTF-8) is read in one pass up front, several times faster than
// QXmlStreamReader reads it. Any other document, and every malformed one, is
// read by QXmlStreamReader itself, so that errors end reading exactly where
// they always did.
class XmlReader
{
public:
    class Attributes
    {
    public:
        QStringView value(QLatin1StringView name) const;
        bool hasAttribute(QLatin1StringView name) const;

    private:
        friend class XmlReader;
        struct Attribute {
            QStringView name;
            QStringView value;
        };
        const Attribute *find(QLatin1StringView name) const;

        const Attribute *m_begin = nullptr;
        const Attribute *m_end = nullptr;
        std::optional<QXmlStreamAttributes> m_streamed;
    };

    explicit XmlReader(const QByteArray &document);
    explicit XmlReader(const QString &document);
    // Streams through QXmlStreamReader: for reading no more than the start of a file.
    explicit XmlReader(QIODevice *device);
    Q_DISABLE_COPY_MOVE(XmlReader)

    QXmlStreamReader::TokenType readNext();
    QXmlStreamReader::TokenType tokenType() const;
    bool atEnd() const;
    bool hasError() const { return m_stream ? m_stream->hasError() : m_failed; }
    bool isStartElement() const { return tokenType() == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return tokenType() == QXmlStreamReader::EndElement; }
    QStringView name() const;
    // Character data; the readers of definitions take it through readElementText.
    QStringView text() const;
    Attributes attributes() const;
    // As QXmlStreamReader's with ErrorOnUnexpectedElement.
    QString readElementText();
    // The same text as a view, valid as long as the reader: most elements
    // hold one piece of text, which needs no copy.
    QStringView readElementTextView();
    bool readNextStartElement();
    void skipCurrentElement();
    qint64 lineNumber() const;

    // Text of the current token that stays valid as long as the reader: as
    // it is when the document was read up front, a copy when streamed.
    QStringView keep(QStringView text) { return m_stream ? store(text.toString()) : text; }

    // Whether the document was read up front rather than by QXmlStreamReader.
    bool isPreRead() const { return !m_stream; }

private:
    struct Token {
        QXmlStreamReader::TokenType type;
        QStringView text; // element name or character data
        quint32 firstAttribute = 0;
        quint32 attributeCount = 0;
        qsizetype end = 0; // offset just after the token
    };

    bool preRead();
    bool parseDeclaration(qsizetype &i) const;
    bool parseDoctype(qsizetype &i) const;
    bool skipComment(qsizetype &i) const;
    // Whether [from, to) holds only characters XML allows.
    bool onlyXmlChars(qsizetype from, qsizetype to) const;
    bool parseElement(qsizetype &i, std::vector<QStringView> &open);
    bool parseText(qsizetype &i);
    bool parseCData(qsizetype &i);
    // A character token for [start, end) of the document, or for *changed
    // when references or line ends made the text differ from it.
    void addCharacters(qsizetype start, qsizetype end, QString *changed, qsizetype tokenEnd);
    bool parseAttributeValue(qsizetype &i, QStringView &value);
    bool parseReference(qsizetype &i, QString &into) const;
    qint64 lineAt(qsizetype offset) const;
    // A view of text kept for as long as the reader.
    QStringView store(QString text);

    QString m_text;
    std::vector<Token> m_tokens;
    std::vector<Attributes::Attribute> m_attributes;
    std::deque<QString> m_storage;
    qsizetype m_current = -1;
    mutable qsizetype m_lineOffset = 0;
    mutable qint64 m_line = 1;
    bool m_failed = false;

    // Streamed from a device as a file is: where reading stops on an error
    // depends on how much of the document the reader holds.
    QBuffer m_buffer;
    std::optional<QXmlStreamReader> m_stream;
};
}
