/*
 * Gives Endless the bomb-run start, a chain window that counts down and the "CHAIN" popup.
 */
#include "modes/energymonitor.h"

namespace quorvex {

const RunRules energymonitor::rules{
    .mode = Mode::endless,
    .start_run = start_bomb_run,
    .counts_chaintimer = true,
    .chain_popup = true,
};

}  // namespace quorvex
