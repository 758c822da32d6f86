#pragma once

#include "keywordlist_p.h"

#include <vector>

namespace Velloram
{
class FormatPrivate;
class XmlReader;

// The lines of a list's start tag and of its item and include elements, in
// their order, for a checker to point at.
struct KeywordListLines {
    int list = 0;
    std::vector<int> items;
    std::vector<int> includes;
};

// Reader on a <list> start tag; leaves it after the list's end tag. The
// words end at the first end tag an item does not take: normally the list's,
// but an unexpected child's ends them too. Lines are counted only when asked
// for.
KeywordList readKeywordList(XmlReader &reader, KeywordListLines *lines = nullptr);
// Reads the attributes of the itemData element the reader is on.
void readFormat(XmlReader &reader, FormatPrivate &format);
}
