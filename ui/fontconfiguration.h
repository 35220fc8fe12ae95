#pragma once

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

} // namespace kerbelin
