#include "exchange.h"

#include "core/programmodule.h"

#include <vector>

namespace kerbelin {

namespace {
// What the exchange module exports (exchangemodule.cpp).
using WriteFunction = void (*)(void *context, int stream, const char *utf8);
using RunFunction = int (*)(int kind, const char *currentFolder, const char *const *files, size_t fileCount, int todayYear,
                            int leapDays, WriteFunction write, void *context);

struct Streams {
    QTextStream &out;
    QTextStream &err;
};
} // namespace

int RunExchange(const Command &command, const CommandPlaces &places, QTextStream &out, QTextStream &err)
{
    QString failures;
    static const auto entries = LoadProgramModule(QStringLiteral("kerbelin-exchange.so"), {"kerbelin_run_exchange"}, failures);
    if (!entries) {
        err << QStringLiteral("kerbelin: Import und Export fehlen, das Austauschmodul fehlt:%1\n").arg(failures);
        return 1;
    }
    const auto run = reinterpret_cast<RunFunction>(entries->front());
    QByteArrayList utf8Files;
    std::vector<const char *> files;
    for (const QString &file : command.files)
        utf8Files << file.toUtf8();
    for (const QByteArray &file : utf8Files)
        files.push_back(file.constData());
    Streams streams{out, err};
    const WriteFunction write = [](void *context, int stream, const char *utf8) {
        auto *to = static_cast<Streams *>(context);
        (stream == 2 ? to->err : to->out) << QString::fromUtf8(utf8);
    };
    const int kind = command.kind == CommandKind::Import ? 0 : command.force ? 2 : 1;
    return run(kind, places.currentFolder.toUtf8().constData(), files.data(), files.size(), places.todayYear,
               int(places.leapDays), write, &streams);
}

} // namespace kerbelin
