// Quit requests from outside: Ctrl+C in the terminal (SIGINT), a polite
// kill (SIGTERM) and a closed terminal (SIGHUP) only set a flag here; the
// game's tick reads it and ends the run the way releasing Escape does, so a
// recording is finished and the exit status is the game's own.
#include <csignal>
#include <initializer_list>

#include "platform/platform.h"

namespace {

volatile sig_atomic_t signals_quit = 0;

void signals_note(int) {
    signals_quit = 1;
}

}  // namespace

void platform_catch_quit_signals(void) {
    struct sigaction action = {};
    action.sa_handler = signals_note;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal must not turn a pending write into a failure.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
}

bool platform_quit_signalled(void) {
    return signals_quit != 0;
}
