#pragma once

#include <QString>
#include <QStringView>


namespace Velloram
{
// Word delimiters: a bitmap for ASCII, a plain string for everything else.
class DelimiterSet
{
public:
    // The 27 default delimiters: TAB, SPACE and !%&()*+,-./:;<=>?[\]^{|}~
    DelimiterSet();
    explicit DelimiterSet(QStringView characters);

    void append(QStringView characters);
    void remove(QStringView characters);
    // A rule's own additionalDeliminator and weakDeliminator, in that order.
    void applyChanges(QStringView additional, QStringView weak);
    bool contains(QChar c) const
    {
        const char16_t u = c.unicode();
        return u < 128 ? (m_ascii[u >> 6] >> (u & 63)) & 1 : m_other.contains(c);
    }
    bool operator==(const DelimiterSet &other) const
    {
        return m_ascii[0] == other.m_ascii[0] && m_ascii[1] == other.m_ascii[1] && m_other.size() == other.m_other.size()
            && (m_other.isEmpty() || m_other == other.m_other);
    }

private:
    struct EmptyTag {};
    explicit DelimiterSet(EmptyTag) {}
    // Bit u % 64 of word u / 64 for ASCII unit u: two words test faster than a bitset.
    quint64 m_ascii[2] = {0, 0};
    QString m_other;
};
}
