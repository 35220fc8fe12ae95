// SPDX-License-Identifier: GPL-3.0-or-later
#include "samepeople.h"

#include "birthdaylist.h"
#include "listtext.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace kerbelin {

namespace {
// Words that say how someone is addressed, not who they are.
bool isTitle(const QString &word)
{
    // Kept in lower case, because wordsOf folds the case before it asks.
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
    // An empty run would stand in any name, so a name made up of titles alone matches no one.
    if (part.isEmpty() || part.size() > whole.size())
        return false;
    for (qsizetype start = 0; start + part.size() <= whole.size(); ++start) {
        if (std::equal(part.begin(), part.end(), whole.begin() + start))
            return true;
    }
    return false;
}
} // namespace

QByteArray ListWithEntriesBeside(QByteArrayView listContent, const QStringList &entries, int todayYear)
{
    const ListText list = ClassifyListBytes(listContent);
    // The result is UTF-8 whatever the list was in, so that the entries can be appended in one
    // encoding.
    QByteArray text =
        list.encoding == TextEncoding::Utf8 ? list.bytes.toByteArray() : DecodeText(list.bytes, list.encoding).toUtf8();
    QHash<QString, QStringList> namesByDay;
    const auto onDay = [&](const QString &line) {
        const ParsedLine parsed = ParseListLine(line, todayYear, todayYear);
        return std::pair(parsed.entry.dayKey, parsed.entry.displayName.simplified());
    };
    // A line with an error stays in the text but gives no name to compare with.
    ForEachParsedLine(text, todayYear, [&](const ListLine &line) {
        if (!line.parsed.error)
            namesByDay[line.parsed.entry.dayKey] << line.parsed.entry.displayName.simplified();
    });
    // Without this the first added entry would run into a last line that has no line end.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    for (const QString &entry : entries) {
        const auto [dayKey, entryName] = onDay(entry);
        const QString name = entryName; // clang 14 lets no lambda capture a structured binding
        QStringList &names = namesByDay[dayKey];
        // Names are compared within one day only; the same name on another day is added.
        if (std::any_of(names.cbegin(), names.cend(), [&](const QString &listed) { return ProbablySamePerson(name, listed); }))
            continue;
        // The added name joins the day's names, so a second entry for the same person in `entries`
        // is skipped.
        names << name;
        text += entry.toUtf8() + '\n';
    }
    return text;
}

bool IsAnniversary(QStringView displayName)
{
    return displayName.trimmed().startsWith(AnniversaryPrefix, Qt::CaseInsensitive);
}

bool ProbablySamePerson(QStringView name, QStringView otherName)
{
    const bool anniversary = IsAnniversary(name);
    // A wedding day and a birthday on one day stay two entries, even with the same names.
    if (anniversary != IsAnniversary(otherName))
        return false;
    const auto withoutPrefix = [anniversary](QStringView text) {
        const QStringView trimmed = text.trimmed();
        // Slicing needs the prefix to be there: both texts passed IsAnniversary with the same
        // answer, and are trimmed as it trims them.
        return anniversary ? trimmed.sliced(AnniversaryPrefix.size()) : trimmed;
    };
    const QStringList words = wordsOf(withoutPrefix(name));
    const QStringList otherWords = wordsOf(withoutPrefix(otherName));
    // Either name may be the longer one: "Anna Meier" matches "Dr. Anna Meier-Huber" not at all,
    // since words are compared whole, but matches "Frau Anna Meier" and "Anna Meier Huber". "Anna
    // Huber" does not match the last, as its words are not next to each other there.
    return standsIn(words, otherWords) || standsIn(otherWords, words);
}

} // namespace kerbelin
