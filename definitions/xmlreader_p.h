#pragma once

#include <QBuffer>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Velloram
{
// a == b without a call into Qt: names and keys compared while reading are short.
inline bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
}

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
        QStringView value(QLatin1StringView name) const
        {
            if (m_streamed)
                return m_streamed->value(name);
            const Attribute *attribute = find(name);
            return attribute ? attribute->value : QStringView();
        }
        bool hasAttribute(QLatin1StringView name) const
        {
            if (m_streamed)
                return m_streamed->hasAttribute(name);
            return find(name) != nullptr;
        }

        // Calls f(name, value) for every attribute, in document order.
        template<typename F>
        void forEach(F f) const
        {
            if (m_streamed) {
                for (const QXmlStreamAttribute &attribute : *m_streamed)
                    f(attribute.qualifiedName(), attribute.value());
                return;
            }
            for (const Attribute *a = m_begin; a != m_end; ++a)
                f(a->name, a->value);
        }

    private:
        friend class XmlReader;
        struct Attribute {
            QStringView name;
            QStringView value;
        };
        // Inline, with the name's first unit compared before the rest: most
        // attributes differ there, and rules ask for a dozen names each.
        const Attribute *find(QLatin1StringView name) const
        {
            const qsizetype size = name.size();
            const char *latin1 = name.data();
            // Names read up front are never empty.
            if (size == 0)
                return nullptr;
            const char16_t first = uchar(latin1[0]);
            for (const Attribute *a = m_begin; a != m_end; ++a) {
                if (a->name.size() != size || a->name.utf16()[0] != first)
                    continue;
                const char16_t *units = a->name.utf16();
                qsizetype k = 1;
                while (k < size && units[k] == uchar(latin1[k]))
                    ++k;
                if (k == size)
                    return a;
            }
            return nullptr;
        }

        const Attribute *m_begin = nullptr;
        const Attribute *m_end = nullptr;
        std::optional<QXmlStreamAttributes> m_streamed;
    };

    explicit XmlReader(const QByteArray &document);
    explicit XmlReader(const QString &document);
    // Streams through QXmlStreamReader: for reading no more than the start of a file.
    explicit XmlReader(QIODevice *device);
    ~XmlReader();
    Q_DISABLE_COPY_MOVE(XmlReader)

    // Inline: readers of definitions call these once or more per token.
    QXmlStreamReader::TokenType readNext()
    {
        if (m_stream)
            return m_stream->readNext();
        if (m_type == QXmlStreamReader::Invalid)
            return m_type;
        if (m_current + 1 < m_tokenCount)
            ++m_current;
        m_type = m_tokens[m_current].type;
        return m_type;
    }
    QXmlStreamReader::TokenType tokenType() const { return m_stream ? m_stream->tokenType() : m_type; }
    bool atEnd() const
    {
        if (m_stream)
            return m_stream->atEnd();
        return m_type == QXmlStreamReader::Invalid || m_type == QXmlStreamReader::EndDocument;
    }
    bool hasError() const { return m_stream ? m_stream->hasError() : m_type == QXmlStreamReader::Invalid; }
    // What stopped reading. A document read up front is well-formed: only an
    // element where readElementText() expects text stops it, as
    // QXmlStreamReader stops there.
    QString errorString() const
    {
        if (m_stream)
            return m_stream->errorString();
        return m_type == QXmlStreamReader::Invalid ? QStringLiteral("Expected character data.") : QString();
    }
    bool isStartElement() const { return tokenType() == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return tokenType() == QXmlStreamReader::EndElement; }
    // Inline too, as the readers of definitions ask for these of most elements.
    QStringView name() const
    {
        if (m_stream)
            return m_stream->name();
        return m_type == QXmlStreamReader::StartElement || m_type == QXmlStreamReader::EndElement ? m_tokens[m_current].text : QStringView();
    }
    // Character data; the readers of definitions take it through readElementText.
    QStringView text() const;
    Attributes attributes() const
    {
        if (m_stream)
            return streamedAttributes();
        Attributes result;
        if (m_type == QXmlStreamReader::StartElement) {
            const Token &token = m_tokens[m_current];
            result.m_begin = m_attributes.data() + token.firstAttribute;
            result.m_end = result.m_begin + token.attributeCount;
        }
        return result;
    }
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

    // A view of text kept for as long as the reader.
    QStringView store(QString text);

private:
    struct Token {
        QXmlStreamReader::TokenType type;
        QStringView text; // element name or character data
        quint32 firstAttribute;
        quint32 attributeCount;
        qsizetype end; // offset just after the token
    };
    // Tokens go into a plain array: a vector's push_back, called out of
    // line, cost more than the rest of storing a token.
    void addToken(QXmlStreamReader::TokenType type, QStringView text, quint32 firstAttribute, quint32 attributeCount, qsizetype end)
    {
        if (m_tokenCount == m_tokenCapacity)
            growTokens();
        m_tokens[m_tokenCount++] = Token{type, text, firstAttribute, attributeCount, end};
    }
    void growTokens();
    // The token and attribute arrays of the last reader on this thread, kept
    // for the next: a repository reads dozens of documents in a row, and
    // freeing arrays this large makes malloc sweep its caches each time.
    struct Spare {
        std::unique_ptr<Token[]> tokens;
        qsizetype tokenCapacity = 0;
        std::vector<Attributes::Attribute> attributes;
        QString text;
    };
    // Null once the thread's spare is destroyed.
    static Spare *spare();

    Attributes streamedAttributes() const;
    bool preRead();
    bool parseDeclaration(qsizetype &i) const;
    bool parseDoctype(qsizetype &i) const;
    bool skipComment(qsizetype &i) const;
    // Whether [from, to) holds only characters XML allows.
    bool onlyXmlChars(qsizetype from, qsizetype to) const;
    bool parseElement(qsizetype &i, std::vector<QStringView> &open);
    // The rest of a text that is more than white space and plain runs:
    // [start, i) is text as written, i the first unit that is not.
    bool parseText(qsizetype start, qsizetype &i);
    bool parseCData(qsizetype &i);
    // A character token for [start, end) of the document, or for *changed
    // when references or line ends made the text differ from it.
    void addCharacters(qsizetype start, qsizetype end, QString *changed, qsizetype tokenEnd);
    // The rest of an attribute value that differs from the text as written:
    // [start, i) is the part before the first unit that changes.
    bool parseAttributeValue(qsizetype start, qsizetype &i, char16_t quote, QStringView &value);
    // Writes the referenced character at out and moves out past it.
    bool parseReference(qsizetype &i, QChar *&out) const;
    // Room for size units of text made while reading, kept with the reader:
    // taken from chunks rather than one allocation per text.
    QChar *storageFor(qsizetype size);
    // The text written from begin to end into the room storageFor gave.
    QStringView stored(QChar *begin, QChar *end)
    {
        m_free = end;
        return QStringView(begin, end - begin);
    }
    qint64 lineAt(qsizetype offset) const;

    QString m_text;
    std::unique_ptr<Token[]> m_tokens;
    qsizetype m_tokenCount = 0;
    qsizetype m_tokenCapacity = 0;
    std::vector<Attributes::Attribute> m_attributes;
    std::deque<QString> m_storage;
    // The unused end of the last chunk in m_storage.
    QChar *m_free = nullptr;
    QChar *m_freeEnd = nullptr;
    qsizetype m_current = -1;
    mutable qsizetype m_lineOffset = 0;
    mutable qint64 m_line = 1;
    // The current token's type, kept apart from the array: readers ask for it
    // several times per token. Invalid once reading has failed.
    QXmlStreamReader::TokenType m_type = QXmlStreamReader::NoToken;

    // Streamed from a device as a file is: where reading stops on an error
    // depends on how much of the document the reader holds.
    QBuffer m_buffer;
    std::optional<QXmlStreamReader> m_stream;
};
}
