// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconfiguration.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace kerbelin {

FontConfigurationLoader::FontConfigurationLoader() : m_thread([] { FcInit(); }) {}

void FontConfigurationLoader::wait()
{
    // Joining twice would throw.
    if (m_thread.joinable())
        m_thread.join();
}

namespace {
// The generic family Qt adds for a style hint when it looks for a family that is not installed.
const char *genericFamilyOf(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::TypeWriter: return "monospace";
    case QFont::Serif: return "serif";
    case QFont::Cursive: return "cursive";
    case QFont::Fantasy: return "fantasy";
    case QFont::AnyStyle: return nullptr;
    default: return "sans-serif";
    }
}

// The families fontconfig's rules name for `family`, best first: the pattern Qt's fallback search
// sorts the installed faces by (the family, the upright style, the default language, the
// generic family as a weak choice), substituted as fontconfig does before it matches.
QStringList substitutedFamilies(const QString &family, QFont::StyleHint hint)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    if (FcPattern *defaults = FcPatternCreate()) {
        FcDefaultSubstitute(defaults);
        FcChar8 *language = nullptr;
        if (FcPatternGetString(defaults, FC_LANG, 0, &language) == FcResultMatch)
            FcPatternAddString(pattern, FC_LANG, language);
        FcPatternDestroy(defaults);
    }
    if (const char *generic = genericFamilyOf(hint)) {
        FcValue value;
        value.type = FcTypeString;
        value.u.s = reinterpret_cast<const FcChar8 *>(generic);
        FcPatternAddWeak(pattern, FC_FAMILY, value, FcTrue);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    QStringList families;
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        families << QString::fromUtf8(reinterpret_cast<const char *>(name));
    FcPatternDestroy(pattern);
    return families;
}

// Qt's installed families, case folded; a family of several foundries is listed once a foundry,
// as "Family [Foundry]". Qt also lists its names for fontconfig's defaults, which have no faces
// of their own and are searched for like a family not installed.
QSet<QString> installedFamilies()
{
    QSet<QString> installed;
    for (const QString &entry : QFontDatabase::families()) {
        const qsizetype foundry = entry.indexOf(QStringLiteral(" ["));
        installed.insert((foundry < 0 ? entry : entry.left(foundry)).toCaseFolded());
    }
    for (const char *generic : {"serif", "sans serif", "monospace"})
        installed.remove(QString::fromLatin1(generic));
    return installed;
}
} // namespace

QString InstalledFamily(const QString &family, QFont::StyleHint hint)
{
    static QMutex mutex;
    static QHash<QString, QString> found; // by the design's family and hint
    const QMutexLocker lock(&mutex);
    const QString key = family + QChar(u'\n') + QString::number(hint);
    if (const auto known = found.constFind(key); known != found.constEnd())
        return *known;
    const QSet<QString> installed = installedFamilies();
    QString chosen = family;
    for (const QString &candidate : substitutedFamilies(family, hint)) {
        if (installed.contains(candidate.toCaseFolded())) {
            chosen = candidate;
            break;
        }
    }
    found.insert(key, chosen);
    return chosen;
}

} // namespace kerbelin
