// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the exchange module (kerbelin-exchange.so, exchangemodule.cpp) exports, declared once for
// the module and for its loader (RunExchange, exchange.cpp). C types only: the program and the
// module need not share a compiler's or Qt's layout of a list. Texts cross as UTF-16, the way
// QString holds them, so that neither side converts them.

#include <stddef.h>

extern "C" {

// Receives what the option prints: `length` UTF-16 code units at `text`, `stream` 1 for the
// output and 2 for the errors. Called on the thread that runs kerbelin_run_exchange, before it
// returns; `text` is the module's, valid only during the call.
typedef void (*KerbelinExchangeWrite)(void *context, int stream, const char16_t *text, size_t length);

// Runs --import (`kind` 0, the address books in `files`) or --export-ics (`kind` 1, the calendar
// file in `files[0]`; 2 with --force, which may replace another program's calendar) on the list in `currentFolder`, on the
// calling thread, and returns its exit status: 1 after a failure, which has been written. The paths are NUL-terminated UTF-16,
// the caller's, read only during the call. `write(context, ...)` receives what it prints.
__attribute__((visibility("default"))) int kerbelin_run_exchange(int kind, const char16_t *currentFolder,
                                                                 const char16_t *const *files, size_t fileCount, int todayYear,
                                                                 int leapDays, KerbelinExchangeWrite write, void *context);

} // extern "C"
