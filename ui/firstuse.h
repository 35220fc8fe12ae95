// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace kerbelin {

// A first use without a list: says where the list was looked for and what it holds, and offers
// the example list as a start. True when the user takes it; the default is not to write anything.
bool OfferExampleList(const QString &listPath);

} // namespace kerbelin
