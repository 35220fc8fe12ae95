// A file system without locks, as NFSv3 without its lock service or some FUSE mounts are: every
// lock that a program asks for (fcntl's POSIX and open file description locks, flock, lockf)
// fails with ENOLCK. Loaded with LD_PRELOAD by the end-to-end tests.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/file.h>
#include <unistd.h>

typedef int (*fcntl_function)(int, int, ...);

static int is_lock_command(int command)
{
    switch (command) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW: return 1;
    default: return 0;
    }
}

static int forward(const char *name, int fd, int command, void *argument)
{
    static fcntl_function real[2];
    const int which = name[5] == '6'; // "fcntl64"
    if (!real[which])
        *(void **)&real[which] = dlsym(RTLD_NEXT, name); // POSIX's way to a function's address
    if (is_lock_command(command)) {
        errno = ENOLCK;
        return -1;
    }
    return real[which](fd, command, argument);
}

int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    return forward("fcntl", fd, command, argument);
}

int fcntl64(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    return forward("fcntl64", fd, command, argument);
}

int flock(int fd, int operation)
{
    (void)fd;
    (void)operation;
    errno = ENOLCK;
    return -1;
}

int lockf(int fd, int command, off_t length)
{
    (void)fd;
    (void)length;
    if (command == F_ULOCK)
        return 0;
    errno = ENOLCK;
    return -1;
}
