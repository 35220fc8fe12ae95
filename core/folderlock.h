#pragma once

#include <QString>

namespace kerbelin {

// An advisory lock on the folder of a file, held by a writer from reading the file to writing it
// back, so that writers that take it (the editor, an import, a second Kerbelin) take turns
// instead of overwriting each other. The folder, not the file, is locked: a file replaced in one
// step is a new file, and a new list has no file to lock yet. Waits while another holds it.
class FolderLock {
public:
    explicit FolderLock(const QString &filePath);
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock();

    // False when the folder could not be opened to lock it (no right to read it): the writer
    // goes on alone, its check of what changed meanwhile still applies.
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace kerbelin
