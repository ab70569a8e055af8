// The process's text tables, made during static initialisation in this
// order from the working folder: the one-line texts, the spec texts, then
// the long texts. Kept in one file so that the order holds.
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

CStringTable g_stringTable("Data\\Texts\\strings.st");
CStringTable g_specStringTable("Data\\Texts\\SpecStrings.st");
LongTextTable g_longTextTable("Data\\Texts\\texts.stt");
