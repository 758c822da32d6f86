/*
 * Packs a fold marker's kind and region id into one signed number, so partner markers differ only
 * in sign.
 */
#include "foldingregion.h"

namespace Velloram
{
FoldingRegion::FoldingRegion(Type type, quint16 id)
    : m_value(type == End ? -int(id) : int(id))
{
}

quint16 FoldingRegion::id() const
{
    return quint16(m_value < 0 ? -m_value : m_value);
}

FoldingRegion::Type FoldingRegion::type() const
{
    // Zero has no sign, so id 0 reads as None whatever type was given.
    if (m_value == 0)
        return None;
    return m_value > 0 ? Begin : End;
}

FoldingRegion FoldingRegion::sibling() const
{
    // The marker that closes or opens the same region.
    if (!isValid())
        return FoldingRegion();
    return FoldingRegion(type() == Begin ? End : Begin, id());
}
}
