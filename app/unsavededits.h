// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/listdocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kerbelin {

// The editor's edits that could not be saved when the program had to end (a logout, a signal to
// end): the list as the editor loaded it and the editor's text, so that the next start can open
// them and a save merges them with what the list holds then. Kept beside the journals of writes
// in place (JournalFolder), for the user alone.
struct KeptEdits {
    QByteArray base; // the list's bytes as the editor loaded them
    QString text; // the editor's text
    QDateTime when;
};

// Keeps the edits of the list `loaded.path`. Throws KerbelinError when they cannot be written.
void KeepUnsavedEdits(const ListDocument &loaded, const QString &text);

// The edits kept for the list at `listPath`, if any.
std::optional<KeptEdits> FindKeptEdits(const QString &listPath);

void DiscardKeptEdits(const QString &listPath);

} // namespace kerbelin
