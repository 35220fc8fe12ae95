/*
 * Takes zeroed memory from calloc or, for large sizes, an anonymous mapping; m_mappingSize stays 0
 * for calloc, which tells the destructor how to release it.
 */
#include "largebuffer.h"

#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/mman.h>

namespace kerbelin {

LargeBuffer::LargeBuffer(qsizetype size)
{
    if (size < SmallestHugeBuffer) {
        // calloc may return null for zero bytes, so an empty buffer asks for one.
        m_mapping = std::calloc(size_t(std::max<qsizetype>(size, 1)), 1);
        if (!m_mapping)
            throw FileError(ENOMEM);
        m_data = static_cast<char *>(m_mapping);
        m_size = size;
        return;
    }
    // Aligned to a huge page, so that the kernel can back it by whole ones.
    const qsizetype rounded = (size + HugePage - 1) / HugePage * HugePage;
    // The spare page leaves room to align: 5 MiB rounds to 6 and maps 8, so data starting 1 MiB in
    // still has 7.
    m_mappingSize = rounded + HugePage;
    m_mapping = ::mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        throw FileError(errno);
    }
    m_data = reinterpret_cast<char *>((reinterpret_cast<quintptr>(m_mapping) + HugePage - 1) & ~quintptr(HugePage - 1));
    m_size = size;
    ::madvise(m_data, rounded, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer()
{
    // Freed through m_mapping, as m_data may lie past its start.
    if (m_mapping && m_mappingSize > 0)
        ::munmap(m_mapping, m_mappingSize);
    else
        std::free(m_mapping);
}

// All four fields move together, so each block keeps one owner and its matching release.
void LargeBuffer::swap(LargeBuffer &other) noexcept
{
    std::swap(m_mapping, other.m_mapping);
    std::swap(m_mappingSize, other.m_mappingSize);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

} // namespace kerbelin
