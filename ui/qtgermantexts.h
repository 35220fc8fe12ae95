// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

namespace kerbelin {

// Qt's own texts in German, as the rest of the program speaks: the context menus of the text
// fields ("&Rückgängig"), the standard buttons and the folder picker, from Debian's Qt
// translations (qt6-translations-l10n), whatever the desktop's language. Installed while it
// lives; without the translations Qt's English texts stay.
class QtGermanTexts {
public:
    QtGermanTexts();
    ~QtGermanTexts();
    QtGermanTexts(const QtGermanTexts &) = delete;
    QtGermanTexts &operator=(const QtGermanTexts &) = delete;

    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace kerbelin
