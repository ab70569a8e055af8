// DataChunk and SDDataChunk: a source text of an effect collection with the
// lexer that reads it. The effect loader fills the buffer (with a terminating
// NUL) and attaches the lexer to it.
#pragma once

#include "foundation/lexer/idLexer.h"

#include <cstdint>

// Base of the effect loader's byte buffers; it holds nothing itself.
class DataChunk {
public:
    DataChunk() = default;
    virtual ~DataChunk() = default;
};

class SDDataChunk : public DataChunk {
public:
    SDDataChunk() = default;
    // Detaches the lexer, then frees buffer with Mem_Free when it is not null.
    ~SDDataChunk() override;

    SDDataChunk(const SDDataChunk&) = delete;
    SDDataChunk& operator=(const SDDataChunk&) = delete;

    uint8_t* buffer = nullptr; // from Mem_Alloc, owned
    uint32_t size = 0; // bytes in buffer, the loader's to set
    uint32_t position = 0; // the loader's to use
    uint32_t owned = 0; // the loader's to use; buffer is freed regardless
    idLexer lexer;
};
