// SPDX-License-Identifier: GPL-3.0-or-later
#include "metrics.h"

namespace kerbelin {

// Keeps whichever object was active, so that the destructor can restore it.
Metrics::Metrics() : m_previous(s_active)
{
    s_active = this;
}

Metrics::~Metrics()
{
    s_active = m_previous;
}

} // namespace kerbelin
