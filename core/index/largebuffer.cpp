// SPDX-License-Identifier: GPL-3.0-or-later
#include "largebuffer.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/mman.h>

namespace kerbelin {

namespace {
// Mapping and unmapping both round here, so one size gives one length: 5 MiB becomes 6 MiB, 4 MiB
// stays.
qsizetype wholeHugePages(qsizetype size)
{
    return (size + HugePage - 1) / HugePage * HugePage;
}
} // namespace

void *MapHugePages(qsizetype size)
{
    // A mapping one huge page longer, trimmed to the huge pages inside it: the kernel backs only
    // aligned ones by huge pages.
    const qsizetype rounded = wholeHugePages(size);
    void *const mapping =
        ::mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<quintptr>(mapping);
    // The mask works as HugePage is a power of two: a start at 3 MiB gives 4 MiB.
    const quintptr aligned = (start + HugePage - 1) & ~quintptr(HugePage - 1);
    if (aligned > start)
        ::munmap(mapping, aligned - start);
    // What the front trim left of the extra huge page: 1 MiB in that example, 2 MiB for an aligned
    // start.
    if (const quintptr tail = start + rounded + HugePage - (aligned + rounded))
        ::munmap(reinterpret_cast<void *>(aligned + rounded), tail);
    ::madvise(reinterpret_cast<void *>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void UnmapHugePages(void *memory, qsizetype size)
{
    ::munmap(memory, wholeHugePages(size));
}

LargeBuffer::LargeBuffer(qsizetype size) : m_size(size), m_mapped(size >= SmallestHugeBuffer)
{
    // One byte at least, since calloc may answer size 0 with null, which counts as failure below.
    m_data = static_cast<char *>(m_mapped ? MapHugePages(size) : std::calloc(size_t(std::max<qsizetype>(size, 1)), 1));
    if (!m_data)
        throw FileError(ENOMEM);
}

LargeBuffer::~LargeBuffer()
{
    // An empty or moved-from buffer has m_mapped false and a null pointer, which free ignores.
    if (m_mapped)
        UnmapHugePages(m_data, m_size);
    else
        std::free(m_data);
}

void LargeBuffer::swap(LargeBuffer &other) noexcept
{
    // All three change hands together: m_mapped and m_size decide how m_data is freed.
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_mapped, other.m_mapped);
}

} // namespace kerbelin
