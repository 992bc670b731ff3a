#include "modes/energymonitor.h"

namespace quorvex {

const RunRules energymonitor::rules{
    .start_run = start_bomb_run,
    .best_key = "hscore",
    .plays_key = "normplays",
    .counts_chaintimer = true,
    .chain_popup = true,
};

}  // namespace quorvex
