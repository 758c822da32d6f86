#pragma once

#include "format.h"
#include "themedata_p.h"

#include <QSharedData>
#include <QString>

namespace Velloram
{
class XmlReader;

class FormatPrivate : public QSharedData
{
public:
    // The format's data, first made unshared (copy on write).
    static FormatPrivate *detachAndGet(Format &format);
    static const FormatPrivate *get(const Format &format) { return format.d.constData(); }

    // Reads the attributes of the itemData element the reader is on.
    void load(XmlReader &reader);

    QString definitionName;
    QString name;
    TextStyleRecord style;
    Theme::TextStyle defaultStyle = Theme::Normal;
    int id = 0;
    bool spellCheck = true;
};
}
