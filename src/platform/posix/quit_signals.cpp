/*
 * The handler only sets a flag, which the game polls through quit_signalled(); nothing here clears
 * it, so one signal is enough.
 */
#include "platform/posix/quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace quorvex {

namespace {

volatile std::sig_atomic_t signalled = 0;

extern "C" void on_quit_signal(int) { signalled = 1; }

}  // namespace

void catch_quit_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    // System calls that can be restarted carry on after the handler instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
}

bool quit_signalled() { return signalled != 0; }

}  // namespace quorvex
