#pragma once
// The kinds of the Rush and Pacifism modes in one include. Which mode runs is the run's
// own fact (`RunState::mode`, set by the run controller at run start).
#include "modes/pacifism.h"
#include "modes/rush.h"
