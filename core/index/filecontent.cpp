#include "filecontent.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "secondthread.h"

#include <cerrno>
#include <unistd.h>

namespace kerbelin {

namespace {
// Reads from `offset` until the end of the file or until `size` bytes are in `buffer`; the count
// read.
qsizetype readAt(int fd, char *buffer, qsizetype size, qsizetype offset, const QString &path)
{
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, buffer + filled, size - filled, offset + filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}
} // namespace

FileContent ReadWholeFile(const QString &path, Parallelism parallelism)
{
    ReadableFile file(path);
    const qsizetype expected = file.size();
    const bool inHalves =
        parallelism == Parallelism::TwoThreads || (parallelism == Parallelism::BySize && expected >= ReadInHalvesFrom);
    if (!inHalves || expected == 0) {
        // Files that report no size (like those under /proc) come this way too.
        return FileContent(file.readAll());
    }
    // One byte more than expected tells whether the file grew meanwhile. The second half is read
    // on a second thread: faulting in fresh memory is most of a large read. The halves meet at a
    // huge page's edge where the file is large enough.
    FileContent content;
    content.m_large = LargeBuffer(expected + 1);
    char *const bytes = content.m_large.data();
    const qsizetype half = expected >= 2 * HugePage ? expected / 2 / HugePage * HugePage : expected / 2;
    const int fd = file.descriptor();
    const auto readSecondHalf = [&] { return readAt(fd, bytes + half, expected + 1 - half, half, path); };
    Beside<qsizetype> secondHalf = TryRunBeside(readSecondHalf); // else read here after the first
    const qsizetype firstHalf = readAt(fd, bytes, half, 0, path);
    content.m_largeSize = firstHalf + (secondHalf.valid() ? secondHalf.get() : readSecondHalf());
    if (firstHalf == half && content.m_largeSize <= expected)
        return content;
    // The file changed its size meanwhile: read anew, from the start.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        throw FileError(errno, path);
    return FileContent(file.readAll());
}

} // namespace kerbelin
