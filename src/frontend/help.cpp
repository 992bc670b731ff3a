/*
 * Runs two self-playing examples whose parts share counters on app(). On the first page helpchain
 * holds the frames left in the chain window: the conductor lowers it every step, a blast sets it
 * to 60, and the ship's and blasts' looks follow it. On the second page helprem counts down from
 * 100 and returns there at a pickup or a new cycle. In both, the ship flies right until its shape
 * has left the area, then destroys itself and creates the next cycle's ship and targets.
 */
#include "frontend/help.h"

#include "art/arena_sprites.h"
#include "art/hud_sprites.h"
#include "art/modes_sprites.h"
#include "art/sprites.h"
#include "core/collision.h"
#include "shared/accept.h"
#include "frontend/layout.h"

namespace quorvex {

namespace {

// The same depths as the arena's: trails under the ship, blasts and afterimages over the
// bombs and under the ship, the arrow just under the ship it stands on.
constexpr int ship_depth = 0;
constexpr int pointer_depth = 1;
constexpr int blast_depth = 5;
constexpr int bomb_depth = 20;

// The example ship, with nothing but its look and its flight to the right.
void set_up_example_ship(Instance& ship) {
    ship.sprite_index = &sprites::player;
    ship.image_index = 1;  // the normal look
    ship.image_speed = 0;
    ship.depth = ship_depth;
    ship.direction = 0;
    ship.speed = 7;
}

// Its whole shape lies beyond an edge of the screen's area.
bool left_the_area(const Instance& self) {
    // The comparisons are strict, so a shape that still touches an edge counts as inside. A new
    // ship starts at x 0 and must not count as gone there, or the cycle would restart at once.
    const Shape s = world_shape(self);
    const World& w = self.world();
    return s.left > w.room_width.raw() || s.right < 0 || s.top > w.room_height.raw() ||
           s.bottom < 0;
}

void draw_centred(World& w, Canvas& c, Font font, double dy_from_centre, std::string_view text) {
    const ViewRect& v = w.view;
    c.text(font, v.x + v.w / 2, v.y + v.h / 2 + dy_from_centre, text, Align::center, white, 1);
}

void draw_heading(World& w, Canvas& c, std::string_view heading) {
    const ViewRect& v = w.view;
    c.text(Font::regular, v.x + v.w / 2, v.y + 64, heading, Align::center, white, 1);
}

Num help_chain_window(const Instance& self) { return self.app().helpchain; }

}  // namespace

void centre_help_view(World& world) {
    // Half the difference between room and view: a room 640 high with a view of 480 gives y 80. A
    // view taller than the room gets a negative y.
    world.view.y = ((world.room_height - world.view.h) / 2).raw();
}

// The second page's pachelptrail takes this style too, so a change here shows on both pages.
const TrailStyle helptrail::style{
    .sprite = &sprites::trail,
    .hidden_steps = 3,
    .start_speed = 0.1,
    .speed_change = 0.1,
    .push = TrailStyle::Push::in_step,
    .turn = 2,
    .leave = TrailStyle::Leave::alternate_sides,
    .observes_pause = false,
};

// No pause and no death: the example ship neither stops nor dies.
const AfterimageStyle helpghost::style{.window = help_chain_window, .follows_arena_ship = false};

void helptrailercontroller::create() {
    visible = false;
    app().leftright = 0;
    app().hue = 0;
    goingup = 0;
    // A pause left on would stop the hue cycle in step() and hold the second page's orbs still.
    run().pause = 0;
}

void helptrailercontroller::step() {
    if (!run().pause.on()) cycle_hue(app().hue, goingup);
}

// ---- page 1

void start_help_cycle(World& world) {
    world.create<helpplayer>(help_ship_x, help_line_y);
    world.create<helpbomb>(help_first_x, help_line_y);
    world.create<helpbomb>(help_second_x, help_line_y);
}

void helpconductor::create() {
    centre_help_view(world());
    app().helpchain = 0;
}

void helpconductor::step() {
    // Has no floor at 0: without a new blast the count runs on below zero, so its readers must
    // test for a range, not for equality with 0.
    app().helpchain -= 1;
    if (accept_pressed(*this)) world().goto_screen(Screen::helppac);
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

void helpconductor::draw(Canvas& canvas) const {
    World& w = world();
    draw_title(w, canvas, "Help");
    draw_heading(w, canvas, "Rush & Endless");
    draw_centred(w, canvas, Font::small, -100, "Left Analog to move, Start to pause & quit");
    draw_centred(w, canvas, Font::small, 68, "Chain explosions for double the");
    draw_centred(w, canvas, Font::small, 92, "damage radius, multipliers, and points");
}

void helpplayer::create() {
    set_up_example_ship(*this);
    ghost = 0;
}

void helpplayer::begin_step() {
    const Num chain = app().helpchain;
    // helpchain moves in whole steps, so a frame either leaves a trail piece or, with the window
    // open, advances the afterimage count.
    if (chain < 1) world().create<helptrail>(x, y, image_angle);
    if (chain > 0) {
        // An afterimage every third frame while the chain window is open.
        if (ghost == 2) {
            world().create<helpghost>(x, y, *this);
            ghost = 0;
        } else {
            ghost += 1;
        }
    }
}

void helpplayer::end_step() {
    if (left_the_area(*this)) {
        // Closes the window early: frames left over from the last blast could make the next
        // cycle's first blast a chained one.
        app().helpchain = 0;
        destroy();
        start_help_cycle(world());
        return;
    }
    image_index = app().helpchain > 0 ? 0 : 1;  // the chain look while the window is open
}

void helpbomb::create() {
    sprite_index = &sprites::bomb;
    image_speed = 0;
    depth = bomb_depth;
    collides_with<helpplayer>();
    path_start(path_bomb, 0.2);
}

void helpbomb::collision(Instance& other) {
    if (!other.is<helpplayer>()) return;
    destroy();
    // The sound has to be chosen before the blast is created, since the blast sets helpchain to 60
    // and even the first hit would then sound chained.
    if (!app().soundmute.on())
        world().audio().play_sound(app().helpchain <= 0 ? "explosion" : "chainexplosion");
    world().create<helpexplode>(x, y);
}

void helpexplode::create() {
    sprite_index = &sprites::bombexplode;
    depth = blast_depth;
    image_alpha = 0.8;
    image_speed = 1.5;
    image_angle = world().random.uniform(359);
    // Read before helpchain is renewed below. The first blast finds 0 or less and gets scale 5;
    // the second comes about 41 frames later, finds about 19 of the 60 left and gets 8.
    const Num scale = app().helpchain > 0 ? 8 : 5;
    image_xscale = scale;
    image_yscale = scale;
    app().helpchain = 60;
}

// ---- page 2

void start_pachelp_cycle(World& world) {
    world.create<pachelpplayer>(help_ship_x, help_line_y);
    world.create<helporb>(help_first_x, help_line_y);
    world.create<helporb>(help_second_x, help_line_y);
}

void helppacconductor::create() {
    centre_help_view(world());
    app().helprem = 100;
}

void helppacconductor::step() {
    app().helprem -= 1;
    if (accept_pressed(*this) || back_pressed(*this)) world().goto_screen(Screen::menu);
}

void helppacconductor::draw(Canvas& canvas) const {
    World& w = world();
    draw_title(w, canvas, "Help");
    draw_heading(w, canvas, "Pacifism");
    draw_centred(w, canvas, Font::small, 68, "Collect orbs as fast as possible to");
    draw_centred(w, canvas, Font::small, 92, "maximise points and boost your multiplier");
    if (const pachelpplayer* ship = w.first<pachelpplayer>())
        canvas.text(Font::regular, ship->x.raw(), ship->y.raw() + 18, to_text(app().helprem),
                    Align::center, white, 0.8, 0.8);
}

void pachelpplayer::create() { set_up_example_ship(*this); }

void pachelpplayer::begin_step() { world().create<pachelptrail>(x, y, image_angle); }

void pachelpplayer::end_step() {
    if (!left_the_area(*this)) return;
    destroy();
    // The value restarts with the ship; otherwise the new one would carry on the count running
    // since the last orb.
    app().helprem = 100;
    start_pachelp_cycle(world());
}

void helporb::create() {
    sprite_index = &sprites::pacbomb;
    image_speed = 0;
    depth = blast_depth;
    collides_with<pachelpplayer>();
    path_start(path_bomb, drift);
}

// Set anew every step, so the drift resumes by itself once the pause ends.
void helporb::step() { path_speed = run().pause.on() ? 0 : drift; }

void helporb::collision(Instance& other) {
    if (!other.is<pachelpplayer>()) return;
    if (!app().soundmute.on()) world().audio().play_sound("pickuppac");
    // The second orb comes about 41 frames after the first, so the figure has fallen to about 59
    // when this puts it back.
    app().helprem = 100;
    destroy();
}

void helpnextpointer::create() {
    sprite_index = &sprites::nextpointer;
    image_speed = 0;
    image_alpha = 0;
    depth = pointer_depth;
}

// After the frame's motion, so the arrow sits on the ship where it is drawn.
void helpnextpointer::end_step() {
    if (const pachelpplayer* ship = world().first<pachelpplayer>()) {
        x = ship->x;
        y = ship->y;
    }
    // Both orbs lie ahead on the ship's line: the nearer is the next one it reaches.
    if (const helporb* orb = world().nearest<helporb>(x, y)) {
        // The sprite is turned by a fixed 135 degrees from the aim: an orb straight to the right,
        // direction 0, gives an angle of -135.
        image_angle = point_direction(x, y, orb->x, orb->y) - 135;
        image_alpha = 0.5;
    } else {
        image_alpha = 0;
    }
}

}  // namespace quorvex
