/*
 * Hands back every key unchanged, widening narrow ones; one function-local table serves the
 * process.
 */
#include "gamegui/CStringTable.h"

#include "foundation/text/StringUtils.h"

CStringTable& CStringTable::instance()
{
    static CStringTable table;
    return table;
}

WString CStringTable::getText(const std::string& key)
{
    return stringToWide(key);
}

WString CStringTable::getTextW(const WString& key)
{
    return key;
}
