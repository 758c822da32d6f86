/*
 * Holds the shared data behind the format handles, with one accessor for reading and one that
 * detaches before writing.
 */
#pragma once

#include "format.h"
#include "themedata_p.h"

#include <QSharedData>
#include <QString>

namespace Velloram
{
class FormatPrivate : public QSharedData
{
public:
    // The format's data, first made unshared (copy on write).
    static FormatPrivate *detachAndGet(Format &format);
    static const FormatPrivate *get(const Format &format) { return format.d.constData(); }

    // Together with name, the key for a theme's custom styles.
    QString definitionName;
    QString name;
    TextStyleRecord style;
    Theme::TextStyle defaultStyle = Theme::Normal;
    int id = 0;
    bool spellCheck = true;
};
}
