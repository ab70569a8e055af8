// Compressed blob files: one zlib-compressed block with its sizes.
//
// Layout, little-endian: u32 compressed length C, u32 length N, then C bytes
// of zlib stream (RFC 1950) that inflate to N bytes. Cached meshes, tree
// files, map data and attribute data are kept this way. Buffers handed out
// come from Mem_Alloc and are freed by the caller with Mem_Free. Corrupt or
// truncated blobs give null and one log line; a missing file gives null quietly.
#pragma once

#include <cstdint>
#include <string>

// Size of the header in front of the stream.
constexpr uint32_t compressedBlobHeaderSize = 8;

// Compresses `count` bytes at the default level and writes the blob file.
// The file is written beside its place and renamed over it, so a failed
// write leaves an older file as it was. False on failure (logged).
bool writeCompressedFile(const void* bytes, uint32_t count, const std::string& path);

// Reads a blob file; `length` receives N. Null when the file is missing,
// short, corrupt, or does not inflate to exactly N bytes.
uint8_t* readCompressedFile(const std::string& path, uint32_t& length);

// Unpacks a blob held in memory (`available` bytes at `blob`, header
// included); `length` receives the number of bytes the inflation produced.
// Null when the header or the stream does not fit or does not inflate.
uint8_t* decompressBlob(uint32_t& length, const void* blob, uint32_t available);
