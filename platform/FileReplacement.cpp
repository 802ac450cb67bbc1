/*
 * Puts new content in place of a file by writing it to a sibling temporary file and renaming that
 * over the target. A FileReplacement opens the temporary file when constructed, takes any number
 * of writes, and is then finished once by commit() or abandon(), or by its destructor. The steps
 * share one error state: the first failure is kept, and each later step checks it before touching
 * the disk.
 */
#include "platform/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// "/x/a" gives "/x", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// as a folder.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string reason(int error)
{
    char buffer[256];
    // The GNU strerror_r returns the text, not always in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace

bool writeAll(int fd, const void* data, size_t size, int& error)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t r = ::write(fd, p, size);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // Without this, a write that takes nothing would repeat forever, since size would not
        // shrink.
        if (r == 0) {
            error = ENOSPC;
            return false;
        }
        p += r;
        size -= static_cast<size_t>(r);
    }
    return true;
}

bool syncFolder(const std::string& folder, int& error)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        error = errno;
    ::close(fd);
    return ok;
}

FileReplacement::FileReplacement(std::string path, unsigned mode) : path_(std::move(path)), temporary_(path_ + ".tmp")
{
    // O_EXCL makes the open fail on a name that exists, a link included, so the descriptor is
    // always of a new file.
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const auto bits = static_cast<mode_t>(mode & 07777);
    fd_ = ::open(temporary_.c_str(), flags, bits);
    if (fd_ < 0 && errno == EEXIST) {
        // Left by an earlier write that did not finish: it never held a
        // complete file, and a link there is removed, not followed.
        if (::unlink(temporary_.c_str()) == 0)
            fd_ = ::open(temporary_.c_str(), flags, bits);
        else
            errno = EEXIST;
    }
    if (fd_ < 0) {
        fail(errno, "create");
        return;
    }
    created_ = true;
    // open() applies the umask: 0664 under 022 would come out as 0644.
    if (::fchmod(fd_, bits) != 0)
        fail(errno, "create");
}

FileReplacement::~FileReplacement()
{
    if (!done_)
        closeAndRemove();
}

void FileReplacement::fail(int error, const char* step)
{
    // Later failures usually follow from the first, whose text names the real cause.
    if (error_ != 0)
        return;
    // Zero means "no failure" to failed(), so a failure given without an errno is kept as EIO.
    error_ = error != 0 ? error : EIO;
    errorText_ = path_ + ": " + step + ": " + reason(error_);
}

bool FileReplacement::write(const void* data, size_t size)
{
    if (failed())
        return false;
    if (fd_ < 0) {
        fail(EBADF);
        return false;
    }
    int error = 0;
    if (!writeAll(fd_, data, size, error)) {
        fail(error);
        return false;
    }
    return true;
}

bool FileReplacement::commit()
{
    if (done_)
        return false;
    if (!failed() && fd_ < 0)
        fail(EBADF);
    if (!failed() && ::fsync(fd_) != 0)
        fail(errno, "sync");
    if (!failed()) {
        // The temporary name must still be the file written here.
        struct stat ours {}, named {};
        if (::fstat(fd_, &ours) != 0)
            fail(errno, "sync");
        else if (::lstat(temporary_.c_str(), &named) != 0) {
            fail(errno, "rename");
            // The name is gone or belongs to another file now, so closeAndRemove() must not unlink
            // it.
            created_ = false;
        } else if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) {
            fail(EEXIST, "rename");
            created_ = false;
        }
    }
    if (!failed()) {
        const int fd = fd_;
        // Cleared before the close, because Linux frees the number even when close() reports an
        // error; closeAndRemove() must not close it again.
        fd_ = -1;
        if (::close(fd) != 0)
            fail(errno, "close");
    }
    if (!failed() && ::rename(temporary_.c_str(), path_.c_str()) != 0)
        fail(errno, "rename");
    if (failed()) {
        closeAndRemove();
        done_ = true;
        return false;
    }
    // The rename has happened, so a failed folder flush below must leave nothing for the
    // destructor to undo.
    done_ = true;
    created_ = false;
    int error = 0;
    if (!syncFolder(folderOf(path_), error)) {
        fail(error, "sync folder");
        return false;
    }
    return true;
}

void FileReplacement::abandon()
{
    if (done_)
        return;
    closeAndRemove();
    done_ = true;
}

// Resets what it releases, so a repeated call does nothing.
void FileReplacement::closeAndRemove()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (created_) {
        ::unlink(temporary_.c_str());
        created_ = false;
    }
}

bool replaceFile(const std::string& path, std::string_view content, unsigned mode, std::string* error)
{
    // If write() fails, commit() is skipped and the destructor removes the temporary file on
    // return.
    FileReplacement file(path, mode);
    if (file.write(content) && file.commit())
        return true;
    if (error)
        *error = file.errorText();
    return false;
}

} // namespace platform
