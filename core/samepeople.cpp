#include "samepeople.h"

#include <QSet>
#include <QStringList>

namespace kerbelin {

namespace {
// Words that say how someone is addressed, not who they are.
bool isTitle(const QString &word)
{
    static const QSet<QString> titles{
        QStringLiteral("dr."),       QStringLiteral("dr"),          QStringLiteral("prof."),      QStringLiteral("prof"),
        QStringLiteral("professor"), QStringLiteral("professorin"), QStringLiteral("dipl.-ing."), QStringLiteral("ing."),
        QStringLiteral("mag."),      QStringLiteral("herr"),        QStringLiteral("frau"),       QStringLiteral("hr."),
        QStringLiteral("fr."),       QStringLiteral("med."),        QStringLiteral("rer."),       QStringLiteral("nat."),
    };
    return titles.contains(word);
}

QStringList wordsOf(QStringView name)
{
    QStringList words = name.toString().toCaseFolded().split(u' ', Qt::SkipEmptyParts);
    words.removeIf(isTitle);
    return words;
}

// True when `part` stands as one run of words in `whole`.
bool standsIn(const QStringList &part, const QStringList &whole)
{
    if (part.isEmpty() || part.size() > whole.size())
        return false;
    for (qsizetype start = 0; start + part.size() <= whole.size(); ++start) {
        if (std::equal(part.begin(), part.end(), whole.begin() + start))
            return true;
    }
    return false;
}
} // namespace

bool IsAnniversary(QStringView displayName)
{
    return displayName.trimmed().startsWith(AnniversaryPrefix, Qt::CaseInsensitive);
}

bool ProbablySamePerson(QStringView name, QStringView otherName)
{
    const bool anniversary = IsAnniversary(name);
    if (anniversary != IsAnniversary(otherName))
        return false;
    const auto withoutPrefix = [anniversary](QStringView text) {
        const QStringView trimmed = text.trimmed();
        return anniversary ? trimmed.sliced(AnniversaryPrefix.size()) : trimmed;
    };
    const QStringList words = wordsOf(withoutPrefix(name));
    const QStringList otherWords = wordsOf(withoutPrefix(otherName));
    return standsIn(words, otherWords) || standsIn(otherWords, words);
}

} // namespace kerbelin
