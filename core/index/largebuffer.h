// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <utility>

namespace kerbelin {

// From this size on, memory is mapped and backed by huge pages where the system allows: on a
// virtual machine, faulting in a large buffer 4 KiB at a time costs more than the rest of the
// start-up together. A smaller one is ordinary memory: a huge page would be zeroed whole at its
// first touch.
inline constexpr qsizetype SmallestHugeBuffer = qsizetype(4) << 20;
inline constexpr qsizetype HugePage = qsizetype(2) << 20;

// Zeroed memory of `size` bytes in whole huge pages where the system allows, untouched until
// used; nullptr when none can be had. Freed by UnmapHugePages with the same size.
void *MapHugePages(qsizetype size);
void UnmapHugePages(void *memory, qsizetype size);

// Zeroed memory for one array: mapped in huge pages from SmallestHugeBuffer on, from calloc below.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(qsizetype size); // throws FileError when no memory can be had
    LargeBuffer(LargeBuffer &&other) noexcept { swap(other); }
    LargeBuffer &operator=(LargeBuffer &&other) noexcept
    {
        LargeBuffer(std::move(other)).swap(*this);
        return *this;
    }
    ~LargeBuffer();

    char *data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    void swap(LargeBuffer &other) noexcept;

    char *m_data = nullptr;
    qsizetype m_size = 0;
    bool m_mapped = false; // else from calloc
};

} // namespace kerbelin
