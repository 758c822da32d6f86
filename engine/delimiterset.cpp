#include "delimiterset_p.h"

namespace Velloram
{
DelimiterSet::DelimiterSet()
    : DelimiterSet(EmptyTag{})
{
    append(u"\t !%&()*+,-./:;<=>?[\\]^{|}~");
}

DelimiterSet::DelimiterSet(QStringView characters)
    : DelimiterSet(EmptyTag{})
{
    append(characters);
}

void DelimiterSet::append(QStringView characters)
{
    for (const QChar c : characters) {
        const char16_t u = c.unicode();
        if (u < 128)
            m_ascii[u >> 6] |= quint64(1) << (u & 63);
        else
            m_other.append(c);
    }
}

void DelimiterSet::remove(QStringView characters)
{
    for (const QChar c : characters) {
        const char16_t u = c.unicode();
        if (u < 128)
            m_ascii[u >> 6] &= ~(quint64(1) << (u & 63));
        else
            m_other.remove(c);
    }
}

void DelimiterSet::applyChanges(QStringView additional, QStringView weak)
{
    if (additional.isEmpty() && weak.isEmpty())
        return;
    append(additional);
    remove(weak);
}
}
