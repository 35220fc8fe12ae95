// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <thread>

namespace kerbelin {

// Reads the system's font configuration (fontconfig: its files and caches, some milliseconds) on
// a thread of its own from construction on, while the application connects to the display; the
// first text laid out finds it read. Wait before the first window is built: a text laid out
// while the thread still reads would read the configuration a second time.
class FontConfigurationLoader {
public:
    FontConfigurationLoader();
    void wait();

private:
    std::jthread m_thread; // joined at the latest when the loader goes
};

// The installed family that a designed family ("Courier New", "MS Sans Serif") is drawn in: the
// family itself when installed, else the first installed one that fontconfig's rules put in its
// place (the metric-compatible family, then the default of `hint`: monospace, sans-serif), as
// Qt's own search would find it. Found once per family, so that each size and style of it goes
// straight to an installed family rather than through Qt's fallback search, which sorts every
// installed face for each style and compares every family with each of them. The design's name
// itself when nothing installed is named. Needs the application object.
QString InstalledFamily(const QString &family, QFont::StyleHint hint);

} // namespace kerbelin
