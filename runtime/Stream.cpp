/*
 * Gives memory blocks, read-only byte views and files a common set of read, write, seek and resize
 * operations, with CopyFrom moving bytes from one stream to another. The memory streams keep their
 * own position, while the file streams rely on the descriptor's offset in the system. Reads and
 * writes report trouble by a short count; bad seeks and resizes throw EStreamError.
 * ReplacementFileStream works through file_, which is also told of read and resize failures.
 */
#include "runtime/Stream.h"

#include "platform/LargePages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sizes a memory stream's block. A block that grows past a few large pages
// takes its new room first (as much as the vector itself would take) and
// has it advised for large pages before the room is filled, so that filling
// it takes a fault per large page rather than one per page.
void Redimensionner(std::vector<uint8_t>& octets, size_t taille)
{
    if (taille > octets.capacity() && taille >= 2 * platform::LargePageSize) {
        // Asking for at least twice the current size keeps a run of small writes from moving the
        // block each time; the resize below then finds its room ready.
        octets.reserve(std::max(taille, 2 * octets.size()));
        platform::adviseLargePages(octets.data(), octets.capacity());
    }
    octets.resize(taille);
}

} // namespace

int64_t Stream::Remaining()
{
    // A position past the end gives 0, not a negative count.
    const int64_t left = Size() - Position();
    return left > 0 ? left : 0;
}

int64_t Stream::CopyFrom(Stream& source, int64_t count)
{
    // A count of 0 means the whole source from its start, whatever its position; a negative count
    // copies nothing.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count <= 0)
        return 0;
    // Into memory, the room is made once, for what the source still holds,
    // and the bytes are read straight into it: growing the block write by
    // write copied it again at each step and touched fresh pages each time.
    if (auto* memoire = dynamic_cast<MemoryStream*>(this)) {
        const int64_t debut = memoire->Position();
        const int64_t voulu = std::min(count, source.Remaining());
        if (voulu <= 0)
            return 0;
        const int64_t tailleAvant = memoire->Size();
        if (debut + voulu > tailleAvant)
            memoire->SetSize(debut + voulu);
        int64_t copie = 0;
        while (copie < voulu) {
            // Memory() is read after SetSize, which may have moved the block.
            const int64_t lus = source.Read(memoire->Memory() + debut + copie, voulu - copie);
            if (lus <= 0)
                break;
            copie += lus;
        }
        // Takes back room the source did not fill, without cutting bytes that were there before.
        // With 100 bytes, position 80 and 50 wanted, the size becomes 130; if 10 bytes arrive it
        // returns to 100, if 30 arrive it becomes 110.
        if (debut + copie < memoire->Size() && debut + voulu > tailleAvant)
            memoire->SetSize(std::max(tailleAvant, debut + copie));
        memoire->SetPosition(debut + copie);
        return copie;
    }
    uint8_t buffer[64 * 1024];
    int64_t copied = 0;
    while (copied < count) {
        const int64_t want = std::min<int64_t>(sizeof buffer, count - copied);
        const int64_t got = source.Read(buffer, want);
        if (got <= 0)
            break;
        const int64_t put = Write(buffer, got);
        copied += put;
        // A short write stops the copy, and a short read is taken as the end of the source. The
        // result counts bytes written, so after a short write the source may have advanced
        // further.
        if (put < got || got < want)
            break;
    }
    return copied;
}

// ---------------------------------------------------------------------------

int64_t MemoryStream::Read(void* buffer, int64_t count)
{
    // Seek accepts positions past the end, so this test also keeps the subtraction below positive.
    if (count <= 0 || position_ >= Size())
        return 0;
    const int64_t n = std::min(count, Size() - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t end = position_ + count;
    // Writing past the end fills the gap with zeros: with 4 bytes and position 10, writing 2 gives
    // 12 bytes, of which 4 to 9 are zero.
    if (end > Size())
        Redimensionner(data_, static_cast<size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = position_; break;
    case SeekOrigin::End: base = Size(); break;
    }
    const int64_t p = base + offset;
    // Thrown before position_ changes, so a refused seek leaves the stream where it was.
    if (p < 0)
        throw EStreamError("Position de flux invalide");
    position_ = p;
    return p;
}

void MemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw EStreamError("Taille de flux invalide");
    Redimensionner(data_, static_cast<size_t>(size));
    if (position_ > size)
        position_ = size;
}

void MemoryStream::Clear()
{
    data_.clear();
    // clear() alone would keep the capacity; this asks for the memory to be given back.
    data_.shrink_to_fit();
    position_ = 0;
}

void MemoryStream::Adopt(std::vector<uint8_t>&& bytes)
{
    data_ = std::move(bytes);
    position_ = 0;
}

void MemoryStream::DiscardFront(int64_t count)
{
    count = std::clamp<int64_t>(count, 0, Size());
    data_.erase(data_.begin(), data_.begin() + count);
    // The position stays on the same byte: dropping 4 moves position 10 to 6, while position 3 was
    // inside the dropped part and becomes 0.
    position_ = std::max<int64_t>(0, position_ - count);
}

// ---------------------------------------------------------------------------

int64_t ByteViewStream::Read(void* buffer, int64_t count)
{
    if (count <= 0 || position_ >= size_)
        return 0;
    const int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t ByteViewStream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = position_; break;
    case SeekOrigin::End: base = size_; break;
    }
    const int64_t p = base + offset;
    if (p < 0)
        throw EStreamError("Position de flux invalide");
    position_ = p;
    return p;
}

void ByteViewStream::SetSize(int64_t) { throw EStreamError("Flux en lecture seule"); }

// ---------------------------------------------------------------------------

FileStream::FileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName)
{
    // Creating empties an existing file and opens it for both reading and writing; the access bits
    // are not looked at.
    if (mode >= fmCreate) {
        fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw EFCreateError(Format("Impossible de cr\xE9" "er le fichier \"%s\"", {fileName}));
        return;
    }
    int flags = O_CLOEXEC;
    // Only the two low bits choose the access, and a value matching neither case opens for
    // reading.
    switch (mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    fd_ = ::open(fileName.c_str(), flags);
    if (fd_ < 0)
        throw EFOpenError(Format("Impossible d'ouvrir le fichier \"%s\"", {fileName}));
}

FileStream::~FileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// A single read may return fewer bytes than asked, so it repeats until count is reached.
// Interrupted calls are retried; end of file and errors both end the loop, and the caller sees the
// same short count for either.
int64_t FileStream::Read(void* buffer, int64_t count)
{
    int64_t total = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (total < count) {
        const ssize_t r = ::read(fd_, p + total, static_cast<size_t>(count - total));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        total += r;
    }
    return total;
}

int64_t FileStream::Write(const void* buffer, int64_t count)
{
    int64_t total = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (total < count) {
        const ssize_t r = ::write(fd_, p + total, static_cast<size_t>(count - total));
        if (r < 0 && errno == EINTR)
            continue;
        // On an error the bytes already written still count in the result.
        if (r <= 0)
            break;
        total += r;
    }
    return total;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current)
        whence = SEEK_CUR;
    else if (origin == SeekOrigin::End)
        whence = SEEK_END;
    const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0)
        throw EStreamError("Position de flux invalide");
    return r;
}

int64_t FileStream::Size()
{
    struct stat st {};
    // A failed query reads as an empty file, so a CopyFrom of the whole source would then copy
    // nothing.
    if (::fstat(fd_, &st) != 0)
        return 0;
    return st.st_size;
}

void FileStream::SetSize(int64_t size)
{
    const int64_t pos = Position();
    if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw EStreamError("Taille de flux invalide");
    // ftruncate leaves the offset alone; without this, a write after shrinking would start past
    // the new end and leave a gap of zeros.
    if (pos > size)
        SetPosition(size);
}

// ---------------------------------------------------------------------------

ReplacementFileStream::ReplacementFileStream(const std::string& fileName) : file_(fileName)
{
    if (file_.failed())
        throw EFCreateError(Format("Impossible de cr\xE9" "er le fichier \"%s\"", {fileName}));
}

int64_t ReplacementFileStream::Read(void* buffer, int64_t count)
{
    int64_t total = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    // Testing the descriptor on every pass means that a file_ without one yields a short count,
    // not a failing read.
    while (total < count && file_.descriptor() >= 0) {
        const ssize_t r = ::read(file_.descriptor(), p + total, static_cast<size_t>(count - total));
        if (r < 0 && errno == EINTR)
            continue;
        // Unlike FileStream, an error is recorded in file_ with its errno, while end of file is
        // not.
        if (r < 0)
            file_.fail(errno, "read");
        if (r <= 0)
            break;
        total += r;
    }
    return total;
}

int64_t ReplacementFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Reports all or nothing, so CopyFrom stops at the first block that fails.
    return file_.write(buffer, static_cast<size_t>(count)) ? count : 0;
}

int64_t ReplacementFileStream::Seek(int64_t offset, SeekOrigin origin)
{
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current)
        whence = SEEK_CUR;
    else if (origin == SeekOrigin::End)
        whence = SEEK_END;
    const off_t r = ::lseek(file_.descriptor(), static_cast<off_t>(offset), whence);
    if (r < 0)
        throw EStreamError("Position de flux invalide");
    return r;
}

int64_t ReplacementFileStream::Size()
{
    struct stat st {};
    if (::fstat(file_.descriptor(), &st) != 0)
        return 0;
    return st.st_size;
}

void ReplacementFileStream::SetSize(int64_t size)
{
    const int64_t pos = Position();
    if (size < 0)
        throw EStreamError("Taille de flux invalide");
    if (::ftruncate(file_.descriptor(), static_cast<off_t>(size)) != 0) {
        // Recorded before throwing, so file_ knows of the failure even if the exception is caught;
        // a negative size is refused above without marking it.
        file_.fail(errno, "resize");
        throw EStreamError("Taille de flux invalide");
    }
    if (pos > size)
        SetPosition(size);
}
