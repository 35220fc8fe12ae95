// SPDX-License-Identifier: GPL-3.0-or-later
#include "showntext.h"

#include "datetext.h"

namespace kerbelin {

QString CutForDisplay(QStringView text, qsizetype count)
{
    const QStringView shown = FirstCharacters(text, count);
    // A shorter view means something was cut; the "…" comes on top of `count`.
    return shown.size() < text.size() ? shown.toString() + u'…' : shown.toString();
}

QString EscapeControlCharacters(const QString &text)
{
    // DEL and the C1 range count too, since some terminals take U+009B like ESC [; tab and
    // carriage return are also escaped.
    const auto isControl = [](char16_t c) { return (c < 0x20 && c != u'\n') || (c >= 0x7f && c <= 0x9f); };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        // Two hex digits suffice up to 0x9f: a tab becomes \x09, ESC \x1b.
        if (isControl(c.unicode()))
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            escaped += c;
    }
    return escaped;
}

} // namespace kerbelin
