// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecontent.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "secondthread.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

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

// Where each of `threads` pieces of a file of `size` bytes starts: at a huge page's edge where
// the file is large enough to give each a whole one.
std::vector<qsizetype> pieceStarts(qsizetype size, int threads)
{
    const qsizetype unit = size >= threads * HugePage ? HugePage : 1;
    const qsizetype piece = size / threads / unit * unit;
    std::vector<qsizetype> starts;
    for (int i = 0; i < threads; ++i)
        starts.push_back(i * piece);
    return starts;
}
} // namespace

FileContent ReadWholeFile(const QString &path, Parallelism parallelism)
{
    ReadableFile file(path);
    const qsizetype expected = file.size();
    const bool inPieces =
        parallelism == Parallelism::TwoThreads || (parallelism == Parallelism::BySize && expected >= ReadInHalvesFrom);
    if (!inPieces || expected == 0) {
        // Files that report no size (like those under /proc) come this way too.
        return FileContent(file.readAll());
    }
    // One byte more than expected tells whether the file grew meanwhile. The pieces after the
    // first are read on threads beside this one: faulting in fresh memory is most of a large
    // read. The pieces meet at huge pages' edges where the file is large enough.
    FileContent content;
    content.m_large = LargeBuffer(expected + 1);
    const std::vector<qsizetype> starts = pieceStarts(expected, ThreadsForLargeSteps());
    const int fd = file.descriptor();
    const auto readPiece = [&, bytes = content.m_large.data()](size_t piece) {
        const qsizetype end = piece + 1 < starts.size() ? starts[piece + 1] : expected + 1;
        return readAt(fd, bytes + starts[piece], end - starts[piece], starts[piece], path);
    };
    std::vector<Beside<qsizetype>> beside;
    for (size_t piece = 1; piece < starts.size(); ++piece)
        beside.push_back(TryRunBeside([&readPiece, piece] { return readPiece(piece); })); // else read here
    bool whole = true;
    content.m_largeSize = 0;
    for (size_t piece = 0; piece < starts.size(); ++piece) {
        const qsizetype got = piece == 0 || !beside[piece - 1].valid() ? readPiece(piece) : beside[piece - 1].get();
        content.m_largeSize += got;
        whole = whole && (piece + 1 == starts.size() || got == starts[piece + 1] - starts[piece]);
    }
    if (whole && content.m_largeSize <= expected)
        return content;
    // The file changed its size meanwhile: read anew, from the start.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        throw FileError(errno, path);
    return FileContent(file.readAll());
}

} // namespace kerbelin
