/*
 * Tracks one exclusively opened file, a flag that stands for its mapping, and every view handed
 * out, kept in a map keyed by the pointer the caller received. open checks the mode and size,
 * opens the file, takes the file's size when none is given, and calls createMapping, which grows a
 * writable file to the size. mapView maps granularity-aligned ranges; unmapView, resize and close
 * release them.
 */
#include "foundation/files/MappedFile.h"

#include <cerrno>

uint32_t MappedFile::s_granularity = 0;

MappedFile::MappedFile()
{
    // The granularity is fetched once, by the first construction, and every instance shares it.
    if (s_granularity == 0) {
        s_granularity = platform::allocationGranularity();
    }
}

MappedFile::MappedFile(const std::string& path, uint32_t size, int mode)
    : MappedFile()
{
    open(size, path, mode);
}

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::open(uint32_t size, const std::string& path, int mode)
{
    close();
    m_size = size;
    m_error = false;
    m_heldElsewhere = false;
    // The mode is checked here because it indexes openModes below.
    if ((mode == modeCreate && size == 0) || mode < modeRead || mode > modeCreate) {
        m_error = true;
        return false;
    }
    static constexpr platform::FileOpenMode openModes[] = {
        platform::FileOpenMode::read,
        platform::FileOpenMode::readWrite,
        platform::FileOpenMode::create,
    };
    int openError = 0;
    m_file = platform::openFile(path, openModes[mode], true, &openError);
    if (m_file == platform::invalidFileHandle) {
        m_error = true;
        m_heldElsewhere = openError == EBUSY;
        m_size = 0;
        return false;
    }
    m_writable = mode != modeRead;
    uint64_t fileSize = 0;
    if (!platform::getFileSize(m_file, fileSize)) {
        close();
        m_error = true;
        return false;
    }
    if (mode != modeCreate && size == 0) {
        m_size = static_cast<uint32_t>(fileSize);
    }
    if (!createMapping()) {
        close();
        m_error = true;
        return false;
    }
    return true;
}

bool MappedFile::createMapping()
{
    m_mapping = false;
    // A 0-byte file opened with size 0 ends here, so open fails.
    if (m_size == 0) {
        return false;
    }
    uint64_t fileSize = 0;
    if (!platform::getFileSize(m_file, fileSize)) {
        return false;
    }
    if (m_size > fileSize) {
        // A read-only mapping cannot extend its file; a writable one grows it.
        if (!m_writable || !platform::setFileSize(m_file, m_size)) {
            return false;
        }
    }
    m_mapping = true;
    return true;
}

uint8_t* MappedFile::mapView(uint32_t offset, uint32_t length)
{
    if (!m_mapping || offset >= m_size) {
        return nullptr;
    }
    // Length 0 reaches the end of the mapping, never past it.
    if (length == 0) {
        // offset is below m_size, so this length is at least 1.
        length = m_size - offset;
    }
    if (length > m_size - offset) {
        return nullptr;
    }
    // With a granularity of 65536, offset 70000 and length 100, the range maps from 65536 for 4564
    // bytes. The caller gets the mapped address plus 4464.
    const uint32_t base = offset - offset % s_granularity;
    const uint32_t delta = offset - base;
    const size_t mappedLength = static_cast<size_t>(length) + delta;
    void* address = platform::mapFileRange(m_file, base, mappedLength, m_writable);
    if (address == nullptr) {
        return nullptr;
    }
    uint8_t* view = static_cast<uint8_t*>(address) + delta;
    // The map is keyed by the shifted pointer, so unmapView must be given exactly what this
    // returned.
    m_views[view] = View { address, mappedLength };
    return view;
}

void MappedFile::unmapView(const void* view)
{
    auto it = m_views.find(view);
    if (it == m_views.end()) {
        return;
    }
    platform::unmapFileRange(it->second.base, it->second.length);
    m_views.erase(it);
}

void MappedFile::unmapAll()
{
    for (auto& [key, view] : m_views) {
        platform::unmapFileRange(view.base, view.length);
    }
    m_views.clear();
}

bool MappedFile::resize(uint32_t size)
{
    // Views of the old mapping are released before the size changes.
    unmapAll();
    m_mapping = false;
    if (!isOpen()) {
        m_error = true;
        return false;
    }
    if (size == 0) {
        uint64_t fileSize = 0;
        if (platform::getFileSize(m_file, fileSize)) {
            size = static_cast<uint32_t>(fileSize);
        }
    }
    m_size = size;
    if (!createMapping()) {
        // Unlike close, this path leaves m_size at the new value.
        platform::closeFile(m_file);
        m_file = platform::invalidFileHandle;
        m_error = true;
        return false;
    }
    return true;
}

void MappedFile::close()
{
    unmapAll();
    m_mapping = false;
    platform::closeFile(m_file);
    m_file = platform::invalidFileHandle;
    m_size = 0;
}
