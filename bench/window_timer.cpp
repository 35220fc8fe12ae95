// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a command and times its first top-level window on the X display: until it is mapped,
// and until its first frame is painted (the first damage to the mapped window). Then it ends
// the program: --close asks the window to close as a window manager's close button does
// (WM_DELETE_WINDOW), --quit-key types Alt+Q into it, --term sends SIGTERM, and the default is
// a plain SIGTERM, untimed. With one of these it times how long the process lived on after the
// window was gone (or after the signal). Prints "mapped MS painted MS [exit MS]", or
// "ended MS status N" when the command maps no window. A command that neither paints a window nor
// ends within a minute (or lives on that long after its end was asked) is killed, and the timer
// fails: a measurement never waits for ever.
// Usage: window_timer [--close|--quit-key|--term] COMMAND [ARGS...]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
constexpr double WaitLimitMs = 60'000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Kills a command that waited out the limit; the timer then ends with status 3.
[[noreturn]] void giveUp(pid_t child, const char *what)
{
    std::fprintf(stderr, "window_timer: %s within %.0f s: the command is killed\n", what, WaitLimitMs / 1000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::exit(3);
}

// Waits up to 100 ms for the display to have something to read.
void waitForDisplay(Display *display)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ConnectionNumber(display), &readable);
    timeval wait{0, 1000};
    select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &wait);
}

// A window may be gone before its damage is watched (Qt makes and drops helper windows): not an
// error of the measurement.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

void askToClose(Display *display, Window window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
}

void typeAltQ(Display *display, Window window)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode q = XKeysymToKeycode(display, XK_q);
    XTestFakeKeyEvent(display, alt, True, 0);
    XTestFakeKeyEvent(display, q, True, 0);
    XTestFakeKeyEvent(display, q, False, 0);
    XTestFakeKeyEvent(display, alt, False, 0);
    XFlush(display);
}

enum class Ending { Untimed, Close, QuitKey, Term };

Ending endingOf(const char *option)
{
    if (!option)
        return Ending::Untimed;
    if (std::strcmp(option, "--close") == 0)
        return Ending::Close;
    if (std::strcmp(option, "--quit-key") == 0)
        return Ending::QuitKey;
    if (std::strcmp(option, "--term") == 0)
        return Ending::Term;
    return Ending::Untimed;
}

// Ends the program as asked and prints how long it lived on after its window went away (after
// the signal for --term).
void endAndTime(Display *display, Window window, pid_t child, Ending ending)
{
    auto gone = Clock::now();
    switch (ending) {
    case Ending::Close: askToClose(display, window); break;
    case Ending::QuitKey: typeAltQ(display, window); break;
    case Ending::Term:
    case Ending::Untimed: kill(child, SIGTERM); break;
    }
    bool unmapped = ending == Ending::Term || ending == Ending::Untimed;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const bool windowGone = (event.type == UnmapNotify && event.xunmap.window == window)
                || (event.type == DestroyNotify && event.xdestroywindow.window == window);
            if (!unmapped && windowGone) {
                unmapped = true;
                gone = Clock::now();
            }
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            break;
        if (msSince(gone) > WaitLimitMs)
            giveUp(child, "no end");
        waitForDisplay(display);
    }
    if (ending != Ending::Untimed)
        std::printf(" exit %.1f", msSince(gone));
    std::printf("\n");
}
} // namespace

int main(int argc, char **argv)
{
    const Ending ending = endingOf(argc > 1 ? argv[1] : nullptr);
    char **command = argv + 1 + (ending != Ending::Untimed);
    if (!*command) {
        std::fprintf(stderr, "usage: %s [--close|--quit-key|--term] COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    Window mapped = 0;
    double mappedMs = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) // watched from the start, so no paint is missed
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            else if (event.type == MapNotify && !mapped) {
                mapped = event.xmap.window;
                mappedMs = msSince(start);
            } else if (event.type == damageEvent + XDamageNotify && mapped
                       && reinterpret_cast<XDamageNotifyEvent *>(&event)->drawable == mapped) {
                std::printf("mapped %.1f painted %.1f", mappedMs, msSince(start));
                endAndTime(display, mapped, child, ending);
                return 0;
            }
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::printf("ended %.1f status %d\n", msSince(start), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return 0;
        }
        if (msSince(start) > WaitLimitMs)
            giveUp(child, "no window painted and no end");
        waitForDisplay(display);
    }
}
