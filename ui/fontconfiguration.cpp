/*
 * Runs FcInit() on a background thread that wait() joins.
 */
#include "fontconfiguration.h"

#include <fontconfig/fontconfig.h>

namespace kerbelin {

FontConfigurationLoader::FontConfigurationLoader() : m_thread([] { FcInit(); }) {}

void FontConfigurationLoader::wait()
{
    // Joining twice would throw.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kerbelin
