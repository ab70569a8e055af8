// BaseMap2d: a small grid of cells (cell (x, y) at x + y * width) with its
// own binary file: int32 width, int32 height, then the cells row by row,
// little-endian. The zone map and the passability grids read this layout.
//
// Files are written to the writable layer (WritableLayer) and read from it
// first. A file is never trusted: a side of 0, a negative one or one beyond
// kMaxSide, or fewer bytes than the cells, is refused with a log line naming
// the file, and the grid stays as it was.
#pragma once

#include "foundation/files/WritableLayer.h"
#include "foundation/log/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace SLGridFile {

constexpr int32_t kMaxSide = 16384;
constexpr size_t kHeaderSize = 8;

// Checks the header of a grid file of cells of `cellSize` bytes; on success
// the sides are set and true. `source` names the bytes in the log.
bool readHeader(const uint8_t* bytes, size_t size, size_t cellSize, const std::string& source, int32_t& width,
    int32_t& height);
// The header and the cells as one file image.
std::vector<uint8_t> makeImage(int32_t width, int32_t height, const void* cells, size_t cellBytes);

} // namespace SLGridFile

template <class T> class BaseMap2d {
public:
    BaseMap2d() = default;
    virtual ~BaseMap2d() = default;

    virtual void clear() { m_cells.clear(); }
    virtual void resize(int32_t width, int32_t height, std::optional<T> fill = std::nullopt)
    {
        clear();
        m_cells.resize(
            static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0));
        m_width = width;
        m_height = height;
        if (fill) {
            std::fill(m_cells.begin(), m_cells.end(), *fill);
        }
    }
    // False (logged) when the file cannot be written.
    virtual bool save(const std::string& path)
    {
        if (path.empty()) {
            logWarning("grid: no file to save a %d x %d grid to", m_width, m_height);
            return false;
        }
        const std::vector<uint8_t> image
            = SLGridFile::makeImage(m_width, m_height, m_cells.data(), m_cells.size() * sizeof(T));
        return WritableLayer::write(path, image.data(), image.size());
    }
    // False when the file is missing or refused (logged); the grid is kept then.
    virtual bool load(const std::string& path)
    {
        SharedPtr<VFS::File> file = WritableLayer::open(path);
        if (!file) {
            return false;
        }
        const uint32_t size = file->getSize();
        const uint8_t* bytes = file->getData(0, size);
        const bool loaded = bytes != nullptr && loadFromBytes(bytes, size, path);
        file->releaseData();
        return loaded;
    }
    virtual bool get(int32_t x, int32_t y, T& out) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
            return false;
        }
        out = m_cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_width)];
        return true;
    }
    virtual bool set(int32_t x, int32_t y, T value)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
            return false;
        }
        m_cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_width)] = value;
        return true;
    }

    bool loadFromBytes(const uint8_t* bytes, size_t size, const std::string& source)
    {
        int32_t width = 0;
        int32_t height = 0;
        if (!SLGridFile::readHeader(bytes, size, sizeof(T), source, width, height)) {
            return false;
        }
        resize(width, height);
        std::memcpy(m_cells.data(), bytes + SLGridFile::kHeaderSize, m_cells.size() * sizeof(T));
        return true;
    }

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    const std::vector<T>& getCells() const { return m_cells; }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<T> m_cells;
};
