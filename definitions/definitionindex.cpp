#include "contextdata_p.h"
#include "definitiondata_p.h"

#include <QCborValue>

using namespace Qt::Literals::StringLiterals;

namespace Velloram
{
namespace
{
int integerValue(const QCborValue &value)
{
    if (value.isInteger())
        return static_cast<qint32>(value.toInteger()); // the low 32 bits
    if (value.isDouble())
        return DefinitionAttributes::truncateToInt(value.toDouble());
    return 0;
}

QStringList listValue(const QCborValue &value)
{
    return value.toString().split(u';', Qt::SkipEmptyParts);
}
}

bool DefinitionData::readDefinitionHeader(const QString &fileName, const QCborMap &map)
{
    name = map.value("name"_L1).toString();
    section = map.value("section"_L1).toString();
    version = integerValue(map.value("version"_L1));
    priority = integerValue(map.value("priority"_L1));
    style = map.value("style"_L1).toString();
    author = map.value("author"_L1).toString();
    license = map.value("license"_L1).toString();
    indenter = map.value("indenter"_L1).toString();
    hidden = map.value("hidden"_L1).isTrue();
    this->fileName = fileName;
    alternativeNames = listValue(map.value("alternativeNames"_L1));
    extensions = listValue(map.value("extensions"_L1));
    mimetypes = listValue(map.value("mimetype"_L1));
    return true;
}
}
