#pragma once

#include "keywordlist_p.h"

namespace Velloram
{
class FormatPrivate;
class XmlReader;

// Reader on a <list> start tag; leaves it after the end tag that stopped reading.
KeywordList readKeywordList(XmlReader &reader);
// Reads the attributes of the itemData element the reader is on.
void readFormat(XmlReader &reader, FormatPrivate &format);
}
