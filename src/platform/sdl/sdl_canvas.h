#pragma once
// The draw phase's calls turned into SDL_Renderer work: the view letterboxed into the
// window, sprites and layer images as textures made once from their pixmaps, text by
// SDL_ttf rendered at the size it appears on screen so it stays crisp in any window.
//
// A graphics card stretches and turns a texture for free; SDL's software renderer does it
// on every copy, through temporary surfaces, and that cost the whole frame. On it the
// canvas draws each sprite from a picture made ahead at the size and angle it lands on
// screen (turned_cache.h), so every copy is a plain one, and makes those copies into the
// window's pixels itself (blend_copy.h), to the bit as SDL would but several pixels at once.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sprite.h"
#include "platform/canvas.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/paint_ahead.h"
#include "platform/sdl/stretch_ahead.h"
#include "platform/sdl/turned_cache.h"
#include "platform/sdl/render_target.h"
#include "platform/sdl/sdl_window.h"

namespace quorvex {

// The file of a system font by its fontconfig pattern ("DejaVu Sans:bold"); throws
// PlatformError when fontconfig knows no such font.
std::string find_font_file(const std::string& pattern);
// The files of several patterns, in their order, from one look at the system's fonts;
// throws as find_font_file does for the first one not found.
std::vector<std::string> find_font_files(std::span<const char* const> patterns);

class SdlCanvas final : public Canvas {
public:
    // How sprites and layers reach the screen: as stretched and turned copies of their
    // textures, or as plain copies of pictures made ahead (chosen for the software renderer).
    enum class ImagePath : std::uint8_t { direct, prepared };

    // Looks up and opens the game's fonts at once, so a missing font stops the start.
    // `target` is the game's window, or a picture in memory without one.
    explicit SdlCanvas(RenderTarget& target);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    void begin_frame(const ViewRect& view) override;
    void sprite(const SpriteInfo& sprite, int frame, double x, double y, double xscale,
                double yscale, double angle, Color tint, double alpha) override;
    void rect(double x1, double y1, double x2, double y2, Color color, double alpha,
              bool outline) override;
    void line(double x1, double y1, double x2, double y2, Color color, double alpha,
              double width) override;
    void text(Font font, double x, double y, std::string_view text, Align align, Color color,
              double alpha, double scale = 1, double line_width = 0) override;
    double text_width(Font font, std::string_view text) override;
    double text_height(Font font) override;
    void layer(const LayerImage& image, double x, double y, Color tint, double alpha) override;
    void end_frame() override;

    // Images painted ahead (paint_ahead.h) are taken from there rather than painted when
    // first drawn. `ahead` must outlive the canvas.
    void take_paintings_from(PaintAhead& ahead) { ahead_ = &ahead; }
    // On the software renderer, `tiles` (background layers drawn edge to edge at their own
    // size) are stretched ahead for every view in `views` (width, height, the first screen's
    // first) at the window's size, from now on and again whenever the window changes size,
    // so that no screen makes them when it opens. Images not painted yet wait until they are.
    void stretch_ahead(std::vector<std::pair<double, double>> views, std::span<const SpriteInfo* const> tiles);
    // Waits until what is planned ahead so far is made (tests and benchmarks).
    void finish_stretches() {
        stretch_ahead_.finish();
        turns_ahead_.finish();
    }
    // How many pictures a frame found made ahead rather than making them itself.
    [[nodiscard]] std::uint64_t pictures_made_ahead() { return stretch_ahead_.handed_over() + turns_ahead_.handed_over(); }

    // The view of the frame last drawn: the input maps the pointer through it.
    [[nodiscard]] const ViewRect& view() const { return view_; }
    [[nodiscard]] std::uint64_t frames_drawn() const { return frames_; }
    [[nodiscard]] ImagePath image_path() const { return path_; }
    // Tests and benchmarks compare the two paths on the same renderer.
    void set_image_path(ImagePath path) { path_ = path; }
    // Who copies prepared pictures into the window: the canvas itself, to the bit as SDL
    // would (blend_copy.h), wherever it can reach the window's pixels; or always SDL.
    enum class Copier : std::uint8_t { own, sdl };
    void set_copier(Copier c) { copier_ = c; }
    [[nodiscard]] const TurnedCache& turned() const { return turned_; }

    static constexpr std::array<int, 4> font_sizes{14, 20, 40, 28};  // small, regular, large, hud

private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t last_used = 0;
    };
    using TextKey = std::tuple<int, int, int, int, std::string>;  // font, px, wrap, align, text
    // A sprite frame or layer as painted, and how far its farthest lit pixel lies from the
    // origin: that sets how finely its angle must be kept.
    struct Painted {
        Pixmap pixels;
        double reach = 0;
        SDL_Texture* texture = nullptr;  // the direct path's, made when first drawn that way
        // Also the direct path's: where the picture holds anything, and whether it is solid.
        // Even a graphics card pays for every pixel it blends, and without one (a software
        // OpenGL) that is most of the frame.
        std::vector<SDL_Rect> pieces;
        bool opaque = false;
    };

    TTF_Font* font_at(Font font, int px);
    SDL_Texture* upload(const Pixmap& pixmap);
    Painted& painted(const SpriteInfo& s, int frame);
    Painted& painted(const LayerImage& image);
    SDL_Texture* texture_of(Painted& p);
    void direct_sprite(const SpriteInfo& s, Painted& p, double x, double y, double xscale, double yscale,
                       double angle, Color tint, double alpha);
    void prepared_sprite(const SpriteInfo& s, int frame, Painted& p, double x, double y, double xscale,
                         double yscale, double angle, Color tint, double alpha);
    // A prepared stretch of `p` filling exactly the output rectangle (l, t) to (r, b).
    void stretched(const void* image, int frame, const Painted& p, double origin_x, double origin_y, int l, int t,
                   int r, int b, bool mirror_x, bool mirror_y, Color tint, double alpha);
    void copy(TurnedCache::Entry& e, int l, int t, Color tint, double alpha);
    // The window's pixels, once what is queued has landed, and the part of them drawing
    // may reach; no surface where SDL must do the drawing (a render target, an offset
    // viewport, a screen format the canvas does not blend).
    struct WindowPixels {
        SDL_Surface* surface = nullptr;
        SDL_Rect clip{};
    };
    WindowPixels window_pixels();
    [[nodiscard]] double ox(double room_x) const { return lb_.to_out_x(room_x - view_.x); }
    [[nodiscard]] double oy(double room_y) const { return lb_.to_out_y(room_y - view_.y); }
    void fill(double x, double y, double w, double h, Color c, double alpha);
    // Blends a fill straight into the window's pixels; false where that cannot be done.
    bool blend_into_window(const SDL_FRect& fr, Color c, Uint8 a);
    Copier copier_ = Copier::own;
    void forget_unused_text();
    // The clear of the frame, held back while only solid tiles have been copied (their
    // rectangles in `covered_`), done now.
    void settle_clear();
    // The view's rectangle in the window, which nothing drawn leaves.
    const SDL_Rect& view_clip();
    bool clear_pending_ = false;
    std::vector<SDL_Rect> covered_;
    SDL_Rect clip_{};
    // Hands the stretches wanted ahead, of images painted by now, to stretch_ahead_.
    void plan_ahead();

    RenderTarget& window_;
    SDL_Renderer* r_;
    ViewRect view_;
    Letterbox lb_;
    std::uint64_t frames_ = 0;
    std::array<std::string, 4> font_files_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    ImagePath path_;
    // Sprites and layers live as long as the program: their records are the cache keys.
    std::map<const SpriteInfo*, std::vector<Painted>> sprites_;
    std::map<const LayerImage*, Painted> layers_;
    TurnedCache turned_;
    std::map<TextKey, TextEntry> texts_;
    PaintAhead* ahead_ = nullptr;
    std::vector<std::pair<double, double>> ahead_views_;
    std::vector<const SpriteInfo*> ahead_tiles_;
    std::vector<std::pair<std::size_t, const SpriteInfo*>> unplanned_;  // (view, tile) still to hand over
    std::pair<int, int> planned_for_{0, 0};                              // the output size planned for
    // Of each large turned sprite: the angle it was last drawn at.
    struct TurnAhead {
        double angle = 0;
        bool seen = false;
    };
    std::map<const SpriteInfo*, TurnAhead> turn_ahead_;
    // The last few unturned stretches that were baked into a tint or fade, unbaked, most
    // lately used first: the next step of the fade is baked from them without stretching.
    static constexpr std::size_t kept_unbaked = 4;
    std::list<std::pair<TurnedKey, TurnedImage>> unbaked_;
    // Declared after the images it reads from, so that it stops before they go.
    StretchAhead stretch_ahead_;
    // Turns of large sprites, on a thread of their own: they are wanted within a frame or
    // two, and the backgrounds stretched ahead take longer than that while the menu opens.
    StretchAhead turns_ahead_;
};

}  // namespace quorvex
