// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "largebuffer.h"
#include "parallelism.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kerbelin {

// The whole content of a file, held in memory.
class FileContent {
public:
    FileContent() = default;
    explicit FileContent(QByteArray bytes) : m_small(std::move(bytes)) {}

    QByteArrayView bytes() const
    {
        return m_large.data() ? QByteArrayView(m_large.data(), m_largeSize) : QByteArrayView(m_small);
    }

private:
    friend FileContent ReadWholeFile(const QString &path, Parallelism parallelism);

    QByteArray m_small;
    LargeBuffer m_large;
    qsizetype m_largeSize = 0;
};

// Reads a whole regular file. Throws FileError by the cause (missing, access denied, a folder,
// too many open files, a read error); the file is closed on every way out. A file of a huge
// page and more is read in pieces side by side (ThreadsForLargeSteps), unless `parallelism` says
// one thread.
FileContent ReadWholeFile(const QString &path, Parallelism parallelism = Parallelism::BySize);

} // namespace kerbelin
