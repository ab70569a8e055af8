/*
 * Detaches the chunk's lexer from the buffer before freeing that buffer.
 */
#include "foundation/data/SDDataChunk.h"

#include "foundation/memory/Memory.h"

SDDataChunk::~SDDataChunk()
{
    lexer.Release();
    if (buffer != nullptr) {
        Mem_Free(buffer);
    }
}
