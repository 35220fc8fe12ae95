#pragma once

#include "core/errors.h"
#include "core/scans.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Stands outside the namespace because GoogleTest looks PrintTo up in the namespace of the
// argument's type, and QString lives in the global one.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace kerbelin::test {

inline QByteArray readFixture(const char *name)
{
    QFile file(QStringLiteral(KERBELIN_FIXTURES "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The message of the KerbelinError that `action` throws; empty when it throws none.
inline QString thrownMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KerbelinError &error) {
        return error.message();
    }
    return {};
}

// Records what the evaluation does to the main window.
class RecordingWindow final : public MainWindowSink {
public:
    QStringList memo1, memo3, memo4;
    QString label5 = Label5DesignCaption;
    int timerArmings = 0;

    // Any area other than Memo1 and Memo3 lands in memo4.
    void insertLine(ResultArea area, const QString &line) override
    {
        (area == ResultArea::Memo1 ? memo1 : area == ResultArea::Memo3 ? memo3 : memo4) << line;
    }
    void setLabel5Caption(const QString &caption) override { label5 = caption; }
    void armTimer1() override { ++timerArmings; }
};

} // namespace kerbelin::test
