#pragma once
// The mode kinds that the arena's kinds ask for: which run controller or clock stands in
// the screen tells every kind which mode runs.
#include "modes/pacifism.h"
#include "modes/rush.h"
