// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace kerbelin {
namespace {

// The token of the next request `instance` receives, or nullopt when none comes within 2 s.
std::optional<QString> nextRequest(SingleInstance &instance)
{
    std::optional<QString> token;
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with it on return. A
    // request that comes after a timeout can't reach the dead `token` and `loop`, and a second
    // call doesn't hear the first one's lambda.
    QObject::connect(&instance, &SingleInstance::activationRequested, &loop, [&](const QString &received) {
        token = received;
        loop.quit();
    });
    // Bounds the wait: a request that never comes leaves `token` at nullopt and fails the
    // comparison instead of hanging the test.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    return token;
}

// A later start's request reaches the running instance with its launcher's activation token,
// through the socket in the runtime folder (where there is no session bus); what cannot be a token
// is dropped, but the request still comes.
TEST(SingleInstanceTest, ALaterStartHandsOnItsActivationToken)
{
    int argc = 1;
    char name[] = "app_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    // Claimed after the environment is set, and declared after `application` and `runtime`, so it
    // is destroyed before the event system and the folder are.
    const std::unique_ptr<SingleInstance> running = SingleInstance::claim(QStringLiteral("test-display"));
    ASSERT_TRUE(running);
    const struct {
        QString launched;
        QString handedOn;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("kerbelin-test_TIME8348988"), QStringLiteral("kerbelin-test_TIME8348988")},
        {QStringLiteral("2e5f68ad-cb12-4c0f-b967-f19b00a05ba7_TIME0"),
         QStringLiteral("2e5f68ad-cb12-4c0f-b967-f19b00a05ba7_TIME0")},
        {QStringLiteral("two words"), QString()},
        {QStringLiteral("line\nend"), QString()},
        {QString(256, u'x'), QString()},
        {QString(255, u'x'), QString(255, u'x')},
    };
    // The signal is connected only in nextRequest, after the claim has returned, so the request
    // must still be waiting for the event loop then. 255 characters pass, 256 are dropped.
    for (const auto &c : cases) {
        EXPECT_FALSE(SingleInstance::claim(QStringLiteral("test-display"), c.launched)) << "a second claim of the same session";
        // An empty token in an optional is not nullopt: a dropped token still needs a request to
        // arrive.
        EXPECT_EQ(nextRequest(*running), std::optional(c.handedOn)) << c.launched.toStdString();
    }
}

TEST(SingleInstanceTest, TheLaunchersTokenIsXdgActivationTokenElseDesktopStartupId)
{
    const struct {
        const char *xdgActivationToken;
        const char *desktopStartupId;
        QString expected;
    } cases[] = {
        {nullptr, nullptr, QString()},
        {"wayland-token", "x11-id", QStringLiteral("wayland-token")},
        {nullptr, "x11-id_TIME5", QStringLiteral("x11-id_TIME5")},
        {"", "x11-id", QStringLiteral("x11-id")},
        {"not a token", nullptr, QString()},
    };
    for (const auto &c : cases) {
        // Both variables are set or removed for each row, so neither the row before nor the
        // caller's environment shows through. An empty first variable counts as none: the fourth
        // row expects "x11-id".
        c.xdgActivationToken ? qputenv("XDG_ACTIVATION_TOKEN", c.xdgActivationToken) : qunsetenv("XDG_ACTIVATION_TOKEN");
        c.desktopStartupId ? qputenv("DESKTOP_STARTUP_ID", c.desktopStartupId) : qunsetenv("DESKTOP_STARTUP_ID");
        EXPECT_EQ(LaunchActivationToken(), c.expected);
    }
    // The environment belongs to the whole process; the last row's "not a token" would otherwise
    // stay for later tests.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}

} // namespace
} // namespace kerbelin
