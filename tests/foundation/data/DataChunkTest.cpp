/*
 * Checks how the two chunk types hold their bytes. A plain DataChunk starts empty and owning,
 * frees its buffer when shared owners let go, leaves a borrowed buffer alone, and replaces or
 * clears its buffer through allocate and clear. An SDDataChunk carries a buffer together with a
 * lexer that reads it in place, and is deleted through a DataChunk pointer.
 */
#include "foundation/data/DataChunk.h"
#include "foundation/SharedPtr.h"
#include "foundation/data/SDDataChunk.h"
#include "foundation/memory/Memory.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(DataChunk, NewChunkIsEmptyAndOwning)
{
    QCC::DataChunk chunk;
    EXPECT_EQ(chunk.data, nullptr);
    EXPECT_EQ(chunk.size, 0u);
    EXPECT_TRUE(chunk.owns);
}

// The sanitizers check the frees: a leak, a double free or a free of
// memory the chunk does not own would be reported.
TEST(DataChunk, FreesOnlyWhatItOwns)
{
    {
        auto* chunk = new QCC::DataChunk;
        chunk->data = static_cast<uint8_t*>(Mem_Alloc(10));
        chunk->size = 10;
        // Two SharedPtr holders share one chunk, so the Mem_Alloc buffer must be freed exactly
        // once, when the last holder goes out of scope.
        SharedPtr<QCC::DataChunk> held(chunk);
        SharedPtr<QCC::DataChunk> copy = held;
    }
    uint8_t local[8] = {};
    {
        QCC::DataChunk view;
        view.data = local;
        view.size = sizeof(local);
        // With owns set to false the chunk must not free the stack array when it is destroyed.
        view.owns = false;
    }
    QCC::DataChunk chunk;
    ASSERT_TRUE(chunk.allocate(16));
    std::memset(chunk.data, 1, 16);
    ASSERT_TRUE(chunk.allocate(4)); // the first buffer is freed
    EXPECT_EQ(chunk.size, 4u);
    chunk.clear();
    EXPECT_EQ(chunk.data, nullptr);
    EXPECT_EQ(chunk.size, 0u);
    // A 2 GiB request is refused, and the chunk is left with no buffer rather than a stale one.
    EXPECT_FALSE(chunk.allocate(0x80000000u));
    EXPECT_EQ(chunk.data, nullptr);
}

TEST(SDDataChunk, OwnsItsBufferAndReadsItWithItsLexer)
{
    const char source[] = "FxHeader { Params { } } float4 main";
    auto* chunk = new SDDataChunk;
    EXPECT_EQ(chunk->buffer, nullptr);
    EXPECT_EQ(chunk->size, 0u);
    EXPECT_EQ(chunk->position, 0u);
    EXPECT_EQ(chunk->owned, 0u);
    chunk->buffer = static_cast<uint8_t*>(Mem_Alloc(sizeof(source)));
    std::memcpy(chunk->buffer, source, sizeof(source));
    chunk->size = sizeof(source);
    chunk->lexer.LoadMemory(reinterpret_cast<const char*>(chunk->buffer), sizeof(source), "Rock");
    LexToken token;
    ASSERT_EQ(chunk->lexer.ReadToken(&token), 1);
    // ReadToken takes "FxHeader"; SkipBlock then passes the whole braced block, nested braces
    // included, leaving the lexer just after the closing brace.
    ASSERT_EQ(chunk->lexer.SkipBlock(), 1);
    EXPECT_STREQ(chunk->lexer.GetPosition(), " float4 main");
    DataChunk* base = chunk;
    // The chunk owns the Mem_Alloc buffer, so deleting it through a DataChunk pointer is expected
    // to free that buffer too.
    delete base;
}

} // namespace
