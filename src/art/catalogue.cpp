#include "art/catalogue.h"

#include <array>

#include "art/arena_sprites.h"
#include "art/background_sprites.h"
#include "art/frontend_sprites.h"
#include "art/hud_sprites.h"
#include "art/modes_sprites.h"
#include "art/sprites.h"
#include "art/stats_sprites.h"

namespace quorvex {

std::span<const SpriteInfo* const> sprites_in_order_of_need() {
    using namespace sprites;
    static const std::array all{
        // The main menu: its background, the logo and ship, the entries and the buttons.
        &layer3, &layer2, &layer1, &layer0, &planet, &planetatmosphere, &trail, &menuship, &logo,
        &rush_picture, &endless_picture, &pacifism_picture, &row_large, &row_regular, &button_exit,
        &button_settings, &button_help, &button_theatre, &button_credits, &button_rank,
        // A run: the floor, the ship and everything it meets.
        &layer4, &player, &multipliericon, &bomb, &killer, &killer_yellow, &bombexplode, &multiplier,
        &backpad, &toppad, &menuingame, &pausebanner, &pacbomb, &packiller, &nextpointer, &wall,
        // Results, options, help and the stats page.
        &newhighscore, &button_back, &button_next, &button_gamecenter, &button_reset, &music_on, &music_off,
        &sound_on, &sound_off, &tilt_on, &tilt_off, &size_640x360, &size_854x480, &size_1280x720,
        &size_fullscreen, &wall_strip, &preview_padbase, &preview_padtop, &statspanel};
    return all;
}

std::span<const SpriteInfo* const> tiled_backgrounds() {
    using namespace sprites;
    static const std::array all{&layer3, &layer2, &layer1, &layer0, &layer4};
    return all;
}

}  // namespace quorvex
