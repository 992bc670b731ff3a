#pragma once
// The front end's images: the touch buttons (frame 0 released, frame 1 pressed), the mode
// pictures, the pad-scale slider and the preview pad of the options screen.
#include "platform/sprite.h"

namespace quorvex::sprites {

// Icon buttons, 64 x 40 with their origin at the top-left corner.
extern const SpriteInfo button_back;
extern const SpriteInfo button_next;
extern const SpriteInfo button_exit;
extern const SpriteInfo button_settings;
extern const SpriteInfo button_help;
extern const SpriteInfo button_theatre;
extern const SpriteInfo button_credits;
extern const SpriteInfo button_rank;
extern const SpriteInfo button_gamecenter;
extern const SpriteInfo button_reset;
extern const SpriteInfo button_last;  // the Theatre's "Last" and "Best"
extern const SpriteInfo button_best;
extern const SpriteInfo music_on;
extern const SpriteInfo music_off;
extern const SpriteInfo sound_on;
extern const SpriteInfo sound_off;
extern const SpriteInfo tilt_on;
extern const SpriteInfo tilt_off;
extern const SpriteInfo size_640x360;
extern const SpriteInfo size_854x480;
extern const SpriteInfo size_1280x720;
extern const SpriteInfo size_fullscreen;

// The plates behind the main menu's touchable entries: one row of a large entry, one of a
// regular entry.
extern const SpriteInfo row_large;
extern const SpriteInfo row_regular;

// One picture per mode, 160 x 100, origin at the top-left: the main menu's preview and the
// Theatre's row.
extern const SpriteInfo rush_picture;
extern const SpriteInfo endless_picture;
extern const SpriteInfo pacifism_picture;

// The overlay a playback blinks, 192 x 44, origin at the middle of its top edge.
extern const SpriteInfo replay_badge;

// The pad-scale slider's track (the wall strip) and the preview pad.
extern const SpriteInfo wall_strip;
extern const SpriteInfo preview_padbase;
extern const SpriteInfo preview_padtop;

}  // namespace quorvex::sprites
