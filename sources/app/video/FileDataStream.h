// A video file on disk as the decoder's input.
#pragma once

#include "app/video/TheoraDecoder.h"
#include "platform/FileOS.h"

#include <string>

class FileDataStream : public Theora::DataStream {
public:
    // Opens the file for reading (a game path); a file that does not open is
    // logged and reads as empty and at its end.
    explicit FileDataStream(const std::string& path);
    ~FileDataStream() override;
    FileDataStream(const FileDataStream&) = delete;
    FileDataStream& operator=(const FileDataStream&) = delete;

    size_t read(void* buffer, size_t size) override;
    // No file, or a read has reached the end.
    bool eof() override;

private:
    platform::FileHandle m_file;
    bool m_atEnd = false;
};
