#pragma once

#include <Velloram/velloram_export.h>

#include <QTypeInfo>

namespace Velloram
{
/// A code-folding marker: the sign of the stored value says begin or end, its
/// magnitude is the region id the repository handed out.
class VELLORAM_EXPORT FoldingRegion
{
public:
    /// Whether the marker opens or closes its region; None for the invalid marker.
    enum Type { None = 0, Begin = 1, End = 2 };

    /// Constructs an invalid marker: type() None, id() 0.
    FoldingRegion() = default;
    /// Constructs a marker of \a type for the region \a id: an End marker for End, a Begin marker otherwise. An \a id of 0 gives the invalid marker.
    FoldingRegion(Type type, quint16 id);

    /// True when both markers have the same type and region id.
    bool operator==(const FoldingRegion &other) const { return m_value == other.m_value; }
    /// True when the markers differ in type or region id.
    bool operator!=(const FoldingRegion &other) const { return m_value != other.m_value; }

    /// True for every marker but the default one.
    bool isValid() const { return m_value != 0; }
    /// The region id, unique within the repository for each region name; 0 for the invalid marker.
    quint16 id() const;
    /// Begin or End; None for the invalid marker.
    Type type() const;
    /// The marker that closes this one (or opens it, for an End marker): same id, the other type. The invalid marker is its own sibling.
    FoldingRegion sibling() const;

private:
    qint32 m_value = 0;
};
}

Q_DECLARE_TYPEINFO(Velloram::FoldingRegion, Q_PRIMITIVE_TYPE);
