// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange.h"
#include "exchangemodule.h"

#include "core/programmodule.h"

#include <vector>

namespace kerbelin {

namespace {
// Loads the exchange module, passes it the command as plain C values and prints the text it hands
// back on the caller's streams. The module's callback carries only one context pointer, so both
// streams travel in this struct, which lives on RunExchange's stack until the module returns.
struct Streams {
    QTextStream &out;
    QTextStream &err;
};

// The text's UTF-16, NUL-terminated, as the module takes a path; valid while `text` is unchanged.
const char16_t *utf16Of(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}
} // namespace

int RunExchange(const Command &command, const CommandPlaces &places, QTextStream &out, QTextStream &err)
{
    QString failures;
    constexpr auto runEntry = KERBELIN_MODULE_ENTRY(kerbelin_run_exchange);
    // Static, so the module is loaded at the first import or export and later calls reuse its
    // entry point.
    static const auto entries = LoadProgramModule(QStringLiteral("kerbelin-exchange.so"), {runEntry.name}, failures);
    if (!entries) {
        err << QStringLiteral("kerbelin: Import und Export fehlen, das Austauschmodul fehlt:%1\n").arg(failures);
        return 1;
    }
    std::vector<const char16_t *> files;
    for (const QString &file : command.files)
        files.push_back(utf16Of(file));
    Streams streams{out, err};
    const KerbelinExchangeWrite write = [](void *context, int stream, const char16_t *text, size_t length) {
        auto *to = static_cast<Streams *>(context);
        (stream == 2 ? to->err : to->out) << QStringView(text, qsizetype(length));
    };
    // Force counts for an export only: an import stays 0 even with it, a plain export is 1, a
    // forced one 2.
    const int kind = command.kind == CommandKind::Import ? 0 : command.force ? 2 : 1;
    return runEntry.of(entries->front())(kind, utf16Of(places.currentFolder), files.data(), files.size(), places.todayYear,
                                         int(places.leapDays), write, &streams);
}

} // namespace kerbelin
