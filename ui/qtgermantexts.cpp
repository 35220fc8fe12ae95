// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtgermantexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kerbelin {

// Loads the catalogue while initialising m_loaded, which works because m_translator is declared,
// and so constructed, before it.
QtGermanTexts::QtGermanTexts()
    : m_loaded(m_translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
{
    if (m_loaded)
        QCoreApplication::installTranslator(&m_translator);
}

QtGermanTexts::~QtGermanTexts()
{
    // After a failed load nothing was installed, so nothing is removed.
    if (m_loaded)
        QCoreApplication::removeTranslator(&m_translator);
}

} // namespace kerbelin
