#include "platform/sdl/sdl_canvas.h"

#include "platform/sdl/blend_copy.h"
#include "platform/sdl/blend_fill.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string_view>

namespace quorvex {

namespace {

Uint8 to_byte(double alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}

// What the prepared pictures may hold at most: the backgrounds at the window's size and the
// hazard frames a swarm turns and pulses through. A long run keeps meeting new angles and
// sizes; past this the least lately drawn go, which a swarm that has moved on seldom asks
// for again (in 30 s of Endless it costs a few hundred more pictures made, against
// thousands drawn from the cache every second).
constexpr std::size_t turned_budget = std::size_t{48} << 20;

// The largest picture the canvas makes or asks SDL to stretch to, on either side and in
// all: a full 4K screen with room to spare. A sprite asked to be larger (a scale read from
// a damaged save, a runaway value) is not drawn rather than costing gigabytes; the same
// for one placed so far off that its output position no longer fits an int.
constexpr double max_picture_side = 8192;
constexpr double max_picture_pixels = 16.0 * 1024 * 1024;
constexpr double max_output_offset = 1 << 24;
constexpr double max_text_px = 512;

// A turned picture this large (output pixels, before turning) has its next turn made
// ahead: making it costs a few milliseconds, where a small one costs microseconds.
constexpr double turn_ahead_pixels = 160.0 * 160.0;

bool sane_picture(double w, double h) {
    return std::isfinite(w) && std::isfinite(h) && w <= max_picture_side && h <= max_picture_side &&
           w * h <= max_picture_pixels;
}

bool sane_offset(double v) { return std::isfinite(v) && std::fabs(v) <= max_output_offset; }

bool is_software(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Looked up per font: the HUD reads best in the heavier cut.
constexpr std::array<const char*, 4> font_patterns{"DejaVu Sans", "DejaVu Sans", "DejaVu Sans",
                                                   "DejaVu Sans:bold"};

}  // namespace

std::vector<std::string> find_font_files(std::span<const char* const> patterns) {
    // Loading fontconfig's configuration and font list is most of a lookup's time, tens of
    // milliseconds of the start: it is loaded once for all of them.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw PlatformError("fontconfig is not available");
    std::vector<std::string> files;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const char* pattern = patterns[i];
        std::size_t first = 0;
        while (std::string_view(patterns[first]) != pattern) ++first;
        if (first < i) {
            files.push_back(files[first]);
            continue;
        }
        FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        std::string file;
        if (want) {
            FcConfigSubstitute(config, want, FcMatchPattern);
            FcDefaultSubstitute(want);
            FcResult result = FcResultNoMatch;
            if (FcPattern* found = FcFontMatch(config, want, &result)) {
                FcChar8* path = nullptr;
                if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternDestroy(found);
            }
            FcPatternDestroy(want);
        }
        if (file.empty()) {
            FcConfigDestroy(config);
            throw PlatformError(std::string("font not found: ") + pattern + " (install fonts-dejavu-core)");
        }
        files.push_back(std::move(file));
    }
    FcConfigDestroy(config);
    return files;
}

std::string find_font_file(const std::string& pattern) {
    const char* one[] = {pattern.c_str()};
    return find_font_files(one).front();
}

SdlCanvas::SdlCanvas(RenderTarget& target)
    : window_(target),
      r_(target.renderer()),
      path_(is_software(r_) ? ImagePath::prepared : ImagePath::direct),
      turned_(r_, target.pixel_format(), turned_budget) {
    const std::vector<std::string> files = find_font_files(font_patterns);
    for (std::size_t i = 0; i < font_files_.size(); ++i) {
        font_files_[i] = files[i];
        // Open the base size now: a font file fontconfig names but SDL_ttf cannot read
        // must stop the start too, not the first text of a screen.
        if (!font_at(static_cast<Font>(i), font_sizes[i]))
            throw PlatformError("cannot open font " + font_files_[i] + " (" + TTF_GetError() + ")");
    }
}

SdlCanvas::~SdlCanvas() {
    for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.texture);
    for (auto& [info, frames] : sprites_)
        for (Painted& p : frames) SDL_DestroyTexture(p.texture);
    for (auto& [info, p] : layers_) SDL_DestroyTexture(p.texture);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* SdlCanvas::font_at(Font font, int px) {
    const auto key = std::make_pair(static_cast<int>(font), std::max(1, px));
    if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(font_files_[static_cast<std::size_t>(font)].c_str(), key.second);
    if (f) fonts_.emplace(key, f);
    return f;
}

SDL_Texture* SdlCanvas::upload(const Pixmap& pm) {
    if (pm.width <= 0 || pm.height <= 0 ||
        pm.pixels.size() < static_cast<std::size_t>(pm.width) * static_cast<std::size_t>(pm.height))
        return nullptr;
    // RGBA8888 is a packed format: (r << 24 | g << 16 | b << 8 | a), exactly the pixmap's.
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC,
                                       pm.width, pm.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pm.pixels.data(), pm.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void SdlCanvas::begin_frame(const ViewRect& view) {
    view_ = view;
    int w = 0, h = 0;
    window_.output_size(w, h);
    lb_ = Letterbox::fit(view.w, view.h, w, h);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    // Most screens begin with solid background tiles over the whole view: clearing the
    // window first would write every pixel twice. The clear waits for the first draw that
    // is not such a tile, and then clears only what the tiles left uncovered.
    covered_.clear();
    clear_pending_ = path_ == ImagePath::prepared && copier_ == Copier::own;
    if (!clear_pending_) SDL_RenderClear(r_);
    // Nothing drawn outside the view reaches the bars.
    SDL_RenderSetClipRect(r_, &view_clip());
    plan_ahead();
}

void SdlCanvas::settle_clear() {
    if (!clear_pending_) return;
    clear_pending_ = false;
    const WindowPixels target = covered_.empty() ? WindowPixels{} : window_pixels();
    if (!target.surface) {
        // Nothing covered yet: SDL clears, as it would have at the frame's start.
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        SDL_RenderSetClipRect(r_, &view_clip());
        return;
    }
    // Black wherever no tile landed, the bars too: the window in bands between the tiles'
    // top and bottom edges, and in each band the gaps between the tiles that span it.
    SDL_Surface* surface = target.surface;
    const Uint32 black = SDL_MapRGBA(surface->format, 0, 0, 0, 255);
    SDL_Rect kept{};
    SDL_GetClipRect(surface, &kept);
    SDL_SetClipRect(surface, nullptr);
    std::vector<int> edges{0, surface->h};
    for (const SDL_Rect& r : covered_) {
        edges.push_back(std::clamp(r.y, 0, surface->h));
        edges.push_back(std::clamp(r.y + r.h, 0, surface->h));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int, int>> spans;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        spans.clear();
        for (const SDL_Rect& r : covered_)
            if (r.y <= top && r.y + r.h >= bottom) spans.emplace_back(r.x, r.x + r.w);
        std::sort(spans.begin(), spans.end());
        int x = 0;
        auto gap_to = [&](int end) {
            if (end > x) {
                SDL_Rect g{x, top, end - x, bottom - top};
                SDL_FillRect(surface, &g, black);
            }
        };
        for (const auto& [l, r] : spans) {
            gap_to(std::min(l, surface->w));
            x = std::max(x, r);
        }
        gap_to(surface->w);
    }
    SDL_SetClipRect(surface, &kept);
}

const SDL_Rect& SdlCanvas::view_clip() {
    clip_ = SDL_Rect{static_cast<int>(std::lround(lb_.offset_x)), static_cast<int>(std::lround(lb_.offset_y)),
                     static_cast<int>(std::lround(lb_.width)), static_cast<int>(std::lround(lb_.height))};
    return clip_;
}

void SdlCanvas::stretch_ahead(std::vector<std::pair<double, double>> views, std::span<const SpriteInfo* const> tiles) {
    ahead_views_ = std::move(views);
    ahead_tiles_.assign(tiles.begin(), tiles.end());
    planned_for_ = {0, 0};
    plan_ahead();
}

void SdlCanvas::plan_ahead() {
    if (path_ != ImagePath::prepared || ahead_views_.empty()) return;
    int ow = 0, oh = 0;
    window_.output_size(ow, oh);
    if (std::make_pair(ow, oh) != planned_for_) {
        planned_for_ = {ow, oh};
        stretch_ahead_.forget();
        turns_ahead_.forget();
        turned_.release_kept();
        unplanned_.clear();
        // The view on screen now first, once there is one: its other sizes are the next to
        // be met. Before the first frame, in the order given.
        std::vector<std::size_t> order;
        for (std::size_t v = 0; v < ahead_views_.size(); ++v)
            if (frames_ > 0 && ahead_views_[v] == std::make_pair(view_.w, view_.h)) order.insert(order.begin(), v);
            else order.push_back(v);
        for (const std::size_t v : order)
            for (const SpriteInfo* t : ahead_tiles_) unplanned_.emplace_back(v, t);
    }
    std::erase_if(unplanned_, [&](const std::pair<std::size_t, const SpriteInfo*>& job) {
        const SpriteInfo& s = *job.second;
        if (s.frames <= 0 || !s.paint || s.width <= 0 || s.height <= 0) return true;
        const auto it = sprites_.find(&s);
        const bool painted_here = it != sprites_.end() && !it->second.empty() && !it->second[0].pixels.pixels.empty();
        if (!painted_here && !(ahead_ && ahead_->ready(s))) return false;
        const Painted& p = painted(s, 0);
        const double scale = Letterbox::fit(ahead_views_[job.first].first, ahead_views_[job.first].second, ow, oh).scale;
        // A tile lands between rounded edges: its size is the scaled one rounded either way.
        const double w = s.width * scale, h = s.height * scale;
        for (const double tw : {std::floor(w), std::ceil(w)}) {
            for (const double th : {std::floor(h), std::ceil(h)}) {
                const TurnedKey key{&s, 0, static_cast<int>(tw), static_cast<int>(th), 0, false, false, 0};
                if (tw < 1 || th < 1 || !sane_picture(tw, th) || turned_.holds(key) || stretch_ahead_.wanted(key)) continue;
                stretch_ahead_.want(key, p.pixels, s.origin_x, s.origin_y);
            }
        }
        return true;
    });
}

SdlCanvas::Painted& SdlCanvas::painted(const SpriteInfo& s, int frame) {
    auto& frames = sprites_[&s];
    if (frames.empty()) {
        frames.resize(static_cast<std::size_t>(s.frames));
        if (ahead_) {
            std::vector<PaintAhead::Painting> done = ahead_->take(s);
            for (std::size_t f = 0; f < done.size() && f < frames.size(); ++f) {
                frames[f].pixels = std::move(done[f].pixels);
                frames[f].reach = done[f].reach;
            }
        }
    }
    Painted& p = frames[static_cast<std::size_t>(frame)];
    if (p.pixels.pixels.empty()) {
        p.pixels.width = s.width;
        p.pixels.height = s.height;
        p.pixels.pixels.assign(static_cast<std::size_t>(std::max(0, s.width * s.height)), 0);
        s.paint(p.pixels, frame);
        p.reach = reach_of(p.pixels, s.origin_x, s.origin_y);
    }
    return p;
}

SdlCanvas::Painted& SdlCanvas::painted(const LayerImage& image) {
    Painted& p = layers_[&image];
    if (p.pixels.pixels.empty()) {
        p.pixels.width = image.width;
        p.pixels.height = image.height;
        p.pixels.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
        image.paint(p.pixels);
    }
    return p;
}

SDL_Texture* SdlCanvas::texture_of(Painted& p) {
    if (!p.texture) {
        p.texture = upload(p.pixels);
        p.pieces = lit_pieces(p.pixels);
        p.opaque = std::all_of(p.pixels.pixels.begin(), p.pixels.pixels.end(),
                               [](std::uint32_t px) { return (px & 255) == 255; });
    }
    return p.texture;
}

void SdlCanvas::sprite(const SpriteInfo& s, int frame, double x, double y, double xscale,
                       double yscale, double angle, Color tint, double alpha) {
    // Nothing drawn at no opacity (a faded afterimage) costs nothing either.
    if (s.frames <= 0 || !s.paint || xscale == 0 || yscale == 0 || s.width <= 0 || s.height <= 0 || to_byte(alpha) == 0)
        return;
    if (!sane_picture(s.width * std::fabs(xscale) * lb_.scale, s.height * std::fabs(yscale) * lb_.scale) ||
        !sane_offset(ox(x)) || !sane_offset(oy(y)) || !std::isfinite(angle))
        return;
    const int n = ((frame % s.frames) + s.frames) % s.frames;
    Painted& p = painted(s, n);
    if (path_ == ImagePath::prepared) prepared_sprite(s, n, p, x, y, xscale, yscale, angle, tint, alpha);
    else direct_sprite(s, p, x, y, xscale, yscale, angle, tint, alpha);
}

void SdlCanvas::direct_sprite(const SpriteInfo& s, Painted& p, double x, double y, double xscale,
                              double yscale, double angle, Color tint, double alpha) {
    settle_clear();
    SDL_Texture* tex = texture_of(p);
    if (!tex) return;
    const int tw = s.width, th = s.height;
    const double sx = std::fabs(xscale) * lb_.scale;
    const double sy = std::fabs(yscale) * lb_.scale;
    // The origin stays on (x, y); a flip mirrors the image around it, so the origin's
    // distance from the left (top) edge becomes its distance from the right (bottom).
    const double cx = (xscale < 0 ? tw - s.origin_x : s.origin_x) * sx;
    const double cy = (yscale < 0 ? th - s.origin_y : s.origin_y) * sy;
    const SDL_FRect dst{static_cast<float>(ox(x) - cx), static_cast<float>(oy(y) - cy),
                        static_cast<float>(tw * sx), static_cast<float>(th * sy)};
    const SDL_FPoint centre{static_cast<float>(cx), static_cast<float>(cy)};
    const int flip = (xscale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (yscale < 0 ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, to_byte(alpha));
    if (p.opaque) SDL_SetTextureBlendMode(tex, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (std::fmod(angle, 360.0) == 0 && flip == 0 && p.pieces.size() > 1) {
        // A sparse layer tile: only its lit pieces, each where it lies in the tile.
        for (const SDL_Rect& piece : p.pieces) {
            const SDL_FRect part{static_cast<float>(dst.x + piece.x * sx), static_cast<float>(dst.y + piece.y * sy),
                                 static_cast<float>(piece.w * sx), static_cast<float>(piece.h * sy)};
            SDL_RenderCopyF(r_, tex, &piece, &part);
        }
        return;
    }
    // The game turns counter-clockwise, SDL clockwise.
    SDL_RenderCopyExF(r_, tex, nullptr, &dst, -angle, &centre, static_cast<SDL_RendererFlip>(flip));
}

void SdlCanvas::prepared_sprite(const SpriteInfo& s, int frame, Painted& p, double x, double y,
                                double xscale, double yscale, double angle, Color tint, double alpha) {
    const double sx = std::fabs(xscale) * lb_.scale, sy = std::fabs(yscale) * lb_.scale;
    const bool mx = xscale < 0, my = yscale < 0;
    // One step of angle moves the farthest lit pixel about one pixel along its arc, so
    // the nearest step is never more than half a pixel off.
    auto steps_of = [&](const Painted& q) {
        return std::clamp(static_cast<int>(std::ceil(2 * std::numbers::pi * q.reach * std::max(sx, sy))), 8, 2880);
    };
    const double turns = std::fmod(angle, 360.0) / 360.0;
    auto turn_of = [turns](int steps) { return ((static_cast<int>(std::lround(turns * steps)) % steps) + steps) % steps; };
    const int steps = steps_of(p);
    const int turn = turn_of(steps);
    if (turn == 0) {
        const double left = ox(x) - (mx ? s.width - s.origin_x : s.origin_x) * sx;
        const double top = oy(y) - (my ? s.height - s.origin_y : s.origin_y) * sy;
        stretched(&s, frame, p, s.origin_x, s.origin_y, static_cast<int>(std::lround(left)),
                  static_cast<int>(std::lround(top)), static_cast<int>(std::lround(left + s.width * sx)),
                  static_cast<int>(std::lround(top + s.height * sy)), mx, my, tint, alpha);
        return;
    }
    const int w = std::max(1, static_cast<int>(std::lround(s.width * sx)));
    const int h = std::max(1, static_cast<int>(std::lround(s.height * sy)));
    const TurnedKey key{&s, frame, w, h, turn, mx, my};
    const double kx = (mx ? -w : w) / static_cast<double>(s.width), ky = (my ? -h : h) / static_cast<double>(s.height);
    // The picture of a frame of this sprite at this size and angle, turned `at` of `in` steps.
    auto maker = [&s, kx, ky](const Pixmap* source, int at, int in) {
        return [source, ox = s.origin_x, oy = s.origin_y, kx, ky, at, in] {
            return turn_image(*source, ox, oy, kx, ky, 360.0 * at / in);
        };
    };
    TurnedCache::Entry* e = turned_.get(key, [&] {
        // One made ahead counts only if it was turned by the same angle.
        if (std::optional<TurnedCache::Entry> early = turns_ahead_.take(key, steps)) return std::move(*early);
        return TurnedCache::entry_of(maker(&p.pixels, turn, steps)());
    });
    if (static_cast<double>(w) * h >= turn_ahead_pixels) {
        // A large picture needs a new turn every few frames as it turns slowly (the menu's
        // planet), or a new frame every frame at the same angle (a blast), and making one
        // takes longer than the rest of a frame: what it will most likely want next is
        // made beside the game: its next turn the way it has been turning, and the frames
        // after this one at the angle it is heading for. How far it turned since it was
        // last drawn counts only if it turns slowly (another sprite of the same picture
        // elsewhere, at another angle, tells nothing).
        TurnAhead& a = turn_ahead_[&s];
        double moved = a.seen ? std::remainder(angle - a.angle, 360.0) : 0;
        if (std::fabs(moved) > 5) moved = 0;
        a.angle = angle;
        a.seen = true;
        const double next_turns = std::fmod(angle + moved, 360.0) / 360.0;
        auto ask = [&](TurnedKey k, const Painted& q, int in) {
            if (k.turn == 0 || turned_.holds(k) || turns_ahead_.wanted(k)) return;
            turns_ahead_.want_turn(k, in, maker(&q.pixels, k.turn, in));
        };
        if (moved != 0) {
            TurnedKey next = key;
            next.turn = ((turn + (moved > 0 ? 1 : -1)) % steps + steps) % steps;
            ask(next, p, steps);
        }
        for (int later = 1; later <= 2 && later < s.frames; ++later) {
            TurnedKey next = key;
            next.frame = (frame + later) % s.frames;
            const Painted& q = painted(s, next.frame);
            const int in = steps_of(q);
            next.turn = ((static_cast<int>(std::lround(next_turns * in)) % in) + in) % in;
            ask(next, q, in);
        }
    }
    if (e)
        copy(*e, static_cast<int>(std::lround(ox(x) - e->anchor_x)), static_cast<int>(std::lround(oy(y) - e->anchor_y)),
             tint, alpha);
}

void SdlCanvas::stretched(const void* image, int frame, const Painted& p, double origin_x, double origin_y, int l,
                          int t, int r, int b, bool mirror_x, bool mirror_y, Color tint, double alpha) {
    if (r <= l || b <= t) return;
    // Unturned pictures come in few tints and opacities (a blink, a fade): those are baked
    // into the picture, in steps of 1/32 that no eye tells apart, and the copy is plain.
    const int steps = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 32));
    if (steps == 0) return;
    const std::uint32_t look = tint == white && steps == 32
                                   ? 0
                                   : std::uint32_t{tint.r} << 24 | std::uint32_t{tint.g} << 16 |
                                         std::uint32_t{tint.b} << 8 | static_cast<std::uint32_t>(steps);
    const TurnedKey key{image, frame, r - l, b - t, 0, mirror_x, mirror_y, look};
    TurnedCache::Entry* e = turned_.get(key, [&] {
        if (look == 0)
            if (std::optional<TurnedCache::Entry> early = stretch_ahead_.take(key, 0)) {
                early->kept = true;
                return std::move(*early);
            }
        if (look == 0)
            return TurnedCache::entry_of(stretch_image(p.pixels, origin_x, origin_y, r - l, b - t, mirror_x, mirror_y));
        // A fade makes a new look every frame: each is baked from one stretch, kept a while.
        TurnedKey plain = key;
        plain.look = 0;
        auto it = std::find_if(unbaked_.begin(), unbaked_.end(), [&](const auto& u) { return u.first == plain; });
        if (it == unbaked_.end()) {
            unbaked_.emplace_front(plain, stretch_image(p.pixels, origin_x, origin_y, r - l, b - t, mirror_x, mirror_y));
            if (unbaked_.size() > kept_unbaked) unbaked_.pop_back();
        } else {
            unbaked_.splice(unbaked_.begin(), unbaked_, it);
        }
        TurnedImage made = unbaked_.front().second;
        bake(made, tint, steps / 32.0);
        return TurnedCache::entry_of(made);
    });
    if (e) copy(*e, l, t, white, 1);
}

void SdlCanvas::copy(TurnedCache::Entry& e, int l, int t, Color tint, double alpha) {
    const Uint8 a = to_byte(alpha);
    const bool plain = tint == white && a == 255;
    // A solid picture drawn tinted or see-through takes other blends of SDL's: those stay SDL's.
    const bool own = copier_ == Copier::own && (!e.opaque || (tint == white && alpha >= 1));
    // A solid tile copied as it is replaces every pixel it covers: the clear can wait.
    if (!(own && plain && e.opaque)) settle_clear();
    const WindowPixels target = own ? window_pixels() : WindowPixels{};
    if (!target.surface) settle_clear();
    const SDL_Rect clip{static_cast<int>(std::lround(lb_.offset_x)), static_cast<int>(std::lround(lb_.offset_y)),
                        static_cast<int>(std::lround(lb_.width)), static_cast<int>(std::lround(lb_.height))};
    for (TurnedCache::Piece& p : e.pieces) {
        const SDL_Rect dst{l + p.at.x, t + p.at.y, p.at.w, p.at.h};
        if (target.surface) {
            SDL_Rect area{};
            if (!SDL_IntersectRect(&dst, &target.clip, &area)) continue;
            const SourcePixels src{e.pixels.data() + p.offset +
                                       static_cast<std::size_t>((area.y - dst.y) * p.at.w + (area.x - dst.x)),
                                   p.at.w};
            SDL_Surface* s = target.surface;
            if (!plain) blend_tinted_pixels_xrgb(s->pixels, s->pitch, area, src, tint, a);
            else if (e.opaque) {
                copy_pixels_xrgb(s->pixels, s->pitch, area, src);
                if (clear_pending_) covered_.push_back(area);
            }
            else blend_pixels_xrgb(s->pixels, s->pitch, area, src);
            continue;
        }
        // Pieces of a tile that fall outside the view cost a queued copy each for nothing.
        if (!SDL_HasIntersection(&dst, &clip)) continue;
        SDL_Texture* texture = turned_.texture(e, p);
        if (!texture) continue;
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, a);
        // A solid picture is copied as it is, unless it is drawn see-through.
        if (e.opaque) SDL_SetTextureBlendMode(texture, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r_, texture, nullptr, &dst);
    }
}

void SdlCanvas::fill(double x, double y, double w, double h, Color c, double alpha) {
    const Uint8 a = to_byte(alpha);
    if (a == 0) return;
    // A rectangle reaching far beyond the window is drawn cut to a size a float holds.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return;
    const double l = std::max(x, -max_output_offset), t = std::max(y, -max_output_offset);
    w = std::min(x + w, max_output_offset) - l;
    h = std::min(y + h, max_output_offset) - t;
    x = l;
    y = t;
    if (w <= 0 || h <= 0) return;
    settle_clear();
    const SDL_FRect fr{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                       static_cast<float>(h)};
    // Large see-through fills on the software renderer: blended here, the same pixels.
    if (path_ == ImagePath::prepared && a < 255 && w * h >= 4096 && blend_into_window(fr, c, a)) return;
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, a);
    SDL_RenderFillRectF(r_, &fr);
}

SdlCanvas::WindowPixels SdlCanvas::window_pixels() {
    SDL_Rect viewport{};
    SDL_RenderGetViewport(r_, &viewport);
    if (SDL_GetRenderTarget(r_) || viewport.x != 0 || viewport.y != 0) return {};
    // What is queued lands first; then the window's pixels are the renderer's own.
    SDL_RenderFlush(r_);
    SDL_Surface* surface = window_.pixels();
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(surface)) return {};
    // SDL's software renderer cuts every draw to the viewport and the clip, in the surface.
    WindowPixels out{surface, {0, 0, surface->w, surface->h}};
    SDL_Rect clip{};
    if (!SDL_IntersectRect(&out.clip, &viewport, &out.clip)) out.clip = {};
    SDL_RenderGetClipRect(r_, &clip);
    if (SDL_RenderIsClipEnabled(r_) && !SDL_IntersectRect(&out.clip, &clip, &out.clip)) out.clip = {};
    return out;
}

bool SdlCanvas::blend_into_window(const SDL_FRect& fr, Color c, Uint8 a) {
    const WindowPixels target = window_pixels();
    if (!target.surface) return false;
    // The rectangle as SDL's software renderer cuts it from the float one, then clipped.
    const SDL_Rect wanted{static_cast<int>(fr.x), static_cast<int>(fr.y), std::max(static_cast<int>(fr.w), 1),
                          std::max(static_cast<int>(fr.h), 1)};
    SDL_Rect area{};
    if (!SDL_IntersectRect(&wanted, &target.clip, &area)) return true;
    blend_fill_xrgb(target.surface->pixels, target.surface->pitch, area, c, a);
    return true;
}

void SdlCanvas::rect(double x1, double y1, double x2, double y2, Color color, double alpha,
                     bool outline) {
    const double l = ox(std::min(x1, x2)), t = oy(std::min(y1, y2));
    const double w = std::fabs(x2 - x1) * lb_.scale, h = std::fabs(y2 - y1) * lb_.scale;
    if (!outline) {
        fill(l, t, w, h, color, alpha);
        return;
    }
    // One view pixel thick at any window size; four bars so the corners are not doubled.
    const double k = std::max(1.0, lb_.scale);
    fill(l, t, w, k, color, alpha);
    fill(l, t + h - k, w, k, color, alpha);
    fill(l, t + k, k, h - 2 * k, color, alpha);
    fill(l + w - k, t + k, k, h - 2 * k, color, alpha);
}

void SdlCanvas::line(double x1, double y1, double x2, double y2, Color color, double alpha,
                     double width) {
    const double ax = ox(x1), ay = oy(y1), bx = ox(x2), by = oy(y2);
    if (!sane_offset(ax) || !sane_offset(ay) || !sane_offset(bx) || !sane_offset(by) || !(width <= max_picture_side))
        return;
    const double len = std::hypot(bx - ax, by - ay);
    if (len <= 0 || to_byte(alpha) == 0) return;
    settle_clear();
    const double half = std::max(1.0, width * lb_.scale) / 2;
    const double nx = -(by - ay) / len * half, ny = (bx - ax) / len * half;
    const SDL_Color c{color.r, color.g, color.b, to_byte(alpha)};
    auto v = [&c](double px, double py) {
        return SDL_Vertex{{static_cast<float>(px), static_cast<float>(py)}, c, {0, 0}};
    };
    const SDL_Vertex quad[4] = {v(ax + nx, ay + ny), v(bx + nx, by + ny), v(bx - nx, by - ny),
                                v(ax - nx, ay - ny)};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r_, nullptr, quad, 4, order, 6);
}

void SdlCanvas::text(Font font, double x, double y, std::string_view str, Align align,
                     Color color, double alpha, double scale, double line_width) {
    if (str.empty() || !(scale > 0) || to_byte(alpha) == 0) return;
    const double k = scale * lb_.scale;
    if (!(font_sizes[static_cast<std::size_t>(font)] * k <= max_text_px) || !sane_offset(ox(x)) || !sane_offset(oy(y)) ||
        !(line_width * k <= max_picture_side))
        return;
    const int px = std::max(1, static_cast<int>(std::lround(font_sizes[static_cast<std::size_t>(font)] * k)));
    const int wrap = line_width > 0 ? std::max(1, static_cast<int>(std::lround(line_width * k))) : 0;
    TextKey key{static_cast<int>(font), px, wrap, static_cast<int>(align), std::string(str)};
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* f = font_at(font, px);
        if (!f) return;
        TTF_SetFontWrappedAlign(f, align == Align::left     ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == Align::center ? TTF_WRAPPED_ALIGN_CENTER
                                                            : TTF_WRAPPED_ALIGN_RIGHT);
        // White glyphs, coloured at draw time: one texture serves every colour.
        SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, std::get<4>(key).c_str(),
                                                           SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(wrap));
        if (!surf) return;
        TextEntry e;
        e.texture = SDL_CreateTextureFromSurface(r_, surf);
        e.w = surf->w;
        e.h = surf->h;
        SDL_FreeSurface(surf);
        if (!e.texture) return;
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        it = texts_.emplace(std::move(key), e).first;
    }
    settle_clear();
    TextEntry& e = it->second;
    e.last_used = frames_;
    double left = ox(x);
    if (align == Align::center) left -= e.w / 2.0;
    if (align == Align::right) left -= e.w;
    const SDL_FRect dst{static_cast<float>(left), static_cast<float>(oy(y)), static_cast<float>(e.w),
                        static_cast<float>(e.h)};
    SDL_SetTextureColorMod(e.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(e.texture, to_byte(alpha));
    SDL_RenderCopyF(r_, e.texture, nullptr, &dst);
}

double SdlCanvas::text_width(Font font, std::string_view str) {
    TTF_Font* f = font_at(font, font_sizes[static_cast<std::size_t>(font)]);
    if (!f) return 0;
    int widest = 0;
    std::size_t start = 0;
    while (start <= str.size()) {
        const std::size_t end = std::min(str.find('\n', start), str.size());
        const std::string line(str.substr(start, end - start));
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        start = end + 1;
    }
    return widest;
}

double SdlCanvas::text_height(Font font) {
    TTF_Font* f = font_at(font, font_sizes[static_cast<std::size_t>(font)]);
    return f ? TTF_FontHeight(f) : font_sizes[static_cast<std::size_t>(font)];
}

void SdlCanvas::layer(const LayerImage& image, double x, double y, Color tint, double alpha) {
    if (image.width <= 0 || image.height <= 0 || !image.paint || to_byte(alpha) == 0) return;
    Painted& p = painted(image);
    SDL_Texture* tex = path_ == ImagePath::direct ? texture_of(p) : nullptr;
    if (path_ == ImagePath::direct) {
        if (!tex) return;
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, to_byte(alpha));
    }
    const double w = image.width;
    // Copies side by side from the first that reaches into the view to the last that
    // starts inside it. Edges are rounded per copy so neighbours meet without a seam.
    const double first = std::floor((view_.x - x) / w);
    const int top = static_cast<int>(std::lround(oy(y)));
    const int bottom = static_cast<int>(std::lround(oy(y + image.height)));
    for (double k = first; x + k * w < view_.x + view_.w; k += 1) {
        const int l = static_cast<int>(std::lround(ox(x + k * w)));
        const int r = static_cast<int>(std::lround(ox(x + (k + 1) * w)));
        if (path_ == ImagePath::prepared) {
            stretched(&image, 0, p, 0, 0, l, top, r, bottom, false, false, tint, alpha);
        } else {
            settle_clear();
            const SDL_Rect dst{l, top, r - l, bottom - top};
            SDL_RenderCopy(r_, tex, nullptr, &dst);
        }
    }
}

void SdlCanvas::end_frame() {
    settle_clear();
    ++frames_;
    // Scores and clocks make a new text every frame; keep only what was drawn lately.
    if (frames_ % 120 == 0) forget_unused_text();
}

void SdlCanvas::forget_unused_text() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frames_ - it->second.last_used > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quorvex
