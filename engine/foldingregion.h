#pragma once

#include <Velloram/velloram_export.h>

#include <QTypeInfo>

namespace Velloram
{
// A code-folding marker: the sign of the stored value says begin or end, its
// magnitude is the region id the repository handed out.
class VELLORAM_EXPORT FoldingRegion
{
public:
    enum Type { None = 0, Begin = 1, End = 2 };

    FoldingRegion() = default;
    FoldingRegion(Type type, quint16 id);

    bool operator==(const FoldingRegion &other) const { return m_value == other.m_value; }
    bool operator!=(const FoldingRegion &other) const { return m_value != other.m_value; }

    bool isValid() const { return m_value != 0; }
    quint16 id() const;
    Type type() const;
    FoldingRegion sibling() const;

private:
    qint32 m_value = 0;
};
}

Q_DECLARE_TYPEINFO(Velloram::FoldingRegion, Q_PRIMITIVE_TYPE);
