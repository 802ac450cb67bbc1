// Replacing a file without ever leaving a damaged copy in its place.
//
// The new content is written to "<name>.tmp" beside the file. Only when
// every byte was written, flushed to the disk (fsync) and the temporary file
// closed without error is it renamed over the old file, and the folder is
// then flushed too, so that the rename itself survives a power cut. Any
// failure on the way (full disk, I/O error, quota, a short write, a rename
// refused) keeps the old file as it was, removes the temporary file and is
// reported with a text naming the file and the system's reason.
//
// One writer per file is assumed (the program writes its files from its main
// thread). A temporary file left by an earlier crash is removed before a new
// one is made; a temporary name that turns out to be a link is never
// followed, and the file put in place is the one this object wrote (a
// temporary name replaced meanwhile by another process is refused).
//
// Names are UTF-8 paths. Nothing here throws; no Qt type is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Writes all `size` bytes to the descriptor, going on after short writes and
// interruptions. False with `error` set to the errno when the system refuses
// (a write that makes no progress counts as a full device).
[[nodiscard]] bool writeAll(int fd, const void* data, size_t size, int& error);

// Flushes a folder's entries to the disk (after a rename or a creation in it).
[[nodiscard]] bool syncFolder(const std::string& folder, int& error);

class FileReplacement {
public:
    // Makes "<path>.tmp" anew with the given permission bits (exactly those:
    // the umask does not narrow them). A failure is kept and reported by
    // commit(); failed() tells at once.
    explicit FileReplacement(std::string path, unsigned mode = 0644);
    // Without a successful commit(): the temporary file is removed and the
    // old file is left as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temporary_; }

    // Writes every byte at the descriptor's position, or fails. After a
    // failure every later write fails too and commit() refuses.
    [[nodiscard]] bool write(const void* data, size_t size);
    [[nodiscard]] bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // The descriptor of the temporary file, open for reading and writing
    // (-1 when it could not be made or after commit/abandon), for callers
    // that seek or read back what they wrote. Writes made through it
    // directly must report their failure with fail().
    int descriptor() const { return fd_; }
    void fail(int error, const char* step = "write");

    bool failed() const { return error_ != 0; }
    int errorNumber() const { return error_; }
    // "<file>: <step>: <reason>" for the first failure, empty while none.
    const std::string& errorText() const { return errorText_; }

    // Flushes, closes and renames the temporary file over the old one, then
    // flushes the folder. True when the new content is in place. A failure
    // before the rename leaves the old file; a failure of the final folder
    // flush is reported although the new content is already in place.
    [[nodiscard]] bool commit();
    // Gives up: closes and removes the temporary file.
    void abandon();

private:
    void closeAndRemove();

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
    std::string errorText_;
    bool created_ = false; // the temporary file is ours to remove
    bool done_ = false;
};

// Replaces the file at `path` by `content` through a FileReplacement. On
// failure `error` (when given) receives the error text.
[[nodiscard]] bool replaceFile(const std::string& path, std::string_view content, unsigned mode = 0644,
                               std::string* error = nullptr);

} // namespace platform
