// ArgStringTable: the texts with attributes ("argstrings.ast"), loaded by
// the constructor once the text tables exist. So far it is empty.
#pragma once

#include "foundation/Singleton.h"

class ArgStringTable : public QCC::Singleton<ArgStringTable> {
public:
    ArgStringTable() = default;
};
