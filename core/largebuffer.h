#pragma once

#include <QtGlobal>

#include <utility>

namespace kerbelin {

// From this size on a buffer is mapped and backed by huge pages where the system allows.
inline constexpr qsizetype SmallestHugeBuffer = qsizetype(4) << 20;
inline constexpr qsizetype HugePage = qsizetype(2) << 20;

// Zeroed memory for one array. A large one (SmallestHugeBuffer and more) is backed by huge pages
// where the system allows: on a virtual machine, faulting in a large buffer 4 KiB at a time costs
// more than the rest of the start-up together. A smaller one is ordinary memory from calloc.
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

    void *m_mapping = nullptr; // a mapping of m_mappingSize bytes, or memory from calloc when 0
    qsizetype m_mappingSize = 0;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace kerbelin
