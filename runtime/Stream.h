// Byte streams of our own, standing where the original stood on its class
// library's streams: an abstract seekable stream, a stream in memory and a
// stream over a file. The formatter (runtime/Serialisation.h) and the tracer
// (runtime/Trace.h) work on them.
//
// Positions and sizes are 64-bit. Reads and writes move as many bytes as they
// can and return that count: a short count is not an error at this level.
#pragma once

#include "platform/FileReplacement.h"
#include "runtime/SysUtils.h"

#include <cstdint>
#include <string>
#include <vector>

// Origin of Stream::Seek.
enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads up to count bytes into buffer; returns the number read (0 at the
    // end or for a count of 0 or less).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; returns the number written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position and returns the new one. A position before 0 is
    // refused with EStreamError; a position beyond the end is allowed (a
    // later write fills the gap with zero bytes).
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Size() = 0;
    // Truncates or extends (with zero bytes); the position is kept, but not
    // beyond the new end.
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(int64_t p) { Seek(p, SeekOrigin::Begin); }
    // Bytes between the position and the end (0 when beyond the end).
    int64_t Remaining();
    // The stream's bytes when it holds them in memory in one block, from its
    // first byte (valid until the next write or SetSize); nullptr for a
    // stream that does not, or holds none. Readers use it to read a large
    // block where it lies instead of copying it.
    virtual const uint8_t* OctetsEnMemoire() { return nullptr; }

    // Copies count bytes from source's position into this stream at its
    // position; count 0 copies the whole source from its start. Returns the
    // number of bytes copied (short when the source ends first).
    int64_t CopyFrom(Stream& source, int64_t count);
};

// A stream held in memory. The block is contiguous and reachable through
// Memory() (valid until the next write or SetSize).
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    uint8_t* Memory() { return data_.empty() ? nullptr : data_.data(); }
    const uint8_t* OctetsEnMemoire() override { return Memory(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    // Takes `bytes` as the whole stream, without a copy; position 0.
    void Adopt(std::vector<uint8_t>&& bytes);
    // Empties the stream.
    void Clear();
    // Removes the first count bytes (the position moves back with the data).
    void DiscardFront(int64_t count);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// A read-only stream over bytes held elsewhere, which must outlive it: a
// large block is read where it lies instead of being copied into a
// MemoryStream first. Writes write nothing; SetSize raises EStreamError.
class ByteViewStream : public Stream {
public:
    ByteViewStream(const uint8_t* data, int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override { return size_; }
    void SetSize(int64_t size) override;
    const uint8_t* OctetsEnMemoire() override { return size_ > 0 ? data_ : nullptr; }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

// File open modes, combined as the original did: one access mode, optionally
// or-ed with one sharing mode. fmCreate creates (or truncates) the file and
// opens it for reading and writing. Sharing modes are accepted and not
// enforced (files are not shared between processes on this platform).
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

QZ_DECLARE_EXCEPTION(EFCreateError, EStreamError) // a file that cannot be created

// A stream over a file named in UTF-8. Opening failures raise EFOpenError
// ("Impossible d'ouvrir le fichier "x"") or, for fmCreate, EFCreateError.
class FileStream : public Stream {
public:
    FileStream(const std::string& fileName, uint16_t mode);
    ~FileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

// A file written anew beside the one it replaces, through
// platform::FileReplacement: the stream is over "<name>.tmp" (read, seek and
// resize work on it as on any file), and Commit() puts it in place of the
// file only when every write succeeded and the content reached the disk.
// Writes are all or nothing: a write the system refuses, even in part,
// returns 0 and makes every later write and the commit fail. Without a
// successful Commit() the temporary file is removed when the stream is
// destroyed and the old file stays as it was.
class ReplacementFileStream : public Stream {
public:
    // A temporary file that cannot be made raises EFCreateError.
    explicit ReplacementFileStream(const std::string& fileName);
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return file_.path(); }

    // True when the new content is in place of the file.
    [[nodiscard]] bool Commit() { return file_.commit(); }
    void Abandon() { file_.abandon(); }
    bool Failed() const { return file_.failed(); }
    // The first failure: the file, the step and the system's reason.
    const std::string& Error() const { return file_.errorText(); }

private:
    platform::FileReplacement file_;
};
