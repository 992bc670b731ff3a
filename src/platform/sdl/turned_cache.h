#pragma once
// Textures of sprite frames made ahead at the size and angle they are drawn at, for SDL's
// software renderer. A swarm turns and pulses through a few thousand shapes and then
// repeats them; the least lately drawn go first once the cache holds its budget.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/sdl/turned_image.h"

namespace quorvex {

struct TurnedKey {
    const void* image = nullptr;  // the SpriteInfo or LayerImage
    int frame = 0;
    int w = 0, h = 0;             // the scaled size, before turning
    int turn = 0;                 // steps of the sprite's angle quantum; 0 unturned
    bool mirror_x = false, mirror_y = false;
    std::uint32_t look = 0;       // a tint and opacity baked in (r, g, b, steps of 1/32); 0 none
    friend bool operator==(const TurnedKey&, const TurnedKey&) = default;
};

// Where a mostly clear picture holds anything, as disjoint rectangles: a star layer is a
// few dozen small lights on a tile that would otherwise be blended pixel by pixel. One
// rectangle, the whole picture, when the clear part is not worth the extra copies.
[[nodiscard]] std::vector<SDL_Rect> lit_pieces(const Pixmap& image);

class TurnedCache {
public:
    // A lit part of the picture; its pixels lie row after row in the entry's `pixels`
    // from `offset` on. A texture of it is made only for SDL to copy, when the canvas
    // cannot copy into the window itself.
    struct Piece {
        SDL_Rect at{};  // within the picture
        std::size_t offset = 0;
        SDL_Texture* texture = nullptr;
    };
    struct Entry {
        std::vector<std::uint32_t> pixels;  // ARGB8888, straight alpha
        std::vector<Piece> pieces;
        int w = 0, h = 0;
        double anchor_x = 0, anchor_y = 0;
        bool opaque = false;
        std::size_t bytes = 0;
        // Never forgotten for room: the backgrounds made ahead for the window's size, which
        // a long run's many turned sprites would otherwise push out, to be made again
        // inside the frame of the next screen that shows them.
        bool kept = false;
    };

    TurnedCache(SDL_Renderer* renderer, Uint32 screen_format, std::size_t budget_bytes);
    ~TurnedCache();
    TurnedCache(const TurnedCache&) = delete;
    TurnedCache& operator=(const TurnedCache&) = delete;

    // A picture as the cache holds it: its lit pieces, packed. Any thread may make one.
    [[nodiscard]] static Entry entry_of(const TurnedImage& image);
    // The entry for `key`, made from `make()` when it is not held; null if it is empty.
    Entry* get(const TurnedKey& key, const std::function<Entry()>& make);
    Entry* get(const TurnedKey& key, const std::function<TurnedImage()>& make) {
        return get(key, [&] { return entry_of(make()); });
    }
    [[nodiscard]] bool holds(const TurnedKey& key) const { return index_.contains(key); }
    // Lets the kept entries go the way of the others (the window's size has changed, and
    // what was made ahead for the old one is seldom drawn again).
    void release_kept();
    // The piece as a texture, made when first asked for; null if SDL refuses it.
    SDL_Texture* texture(Entry& e, Piece& p);

    [[nodiscard]] std::uint64_t hits() const { return hits_; }
    [[nodiscard]] std::uint64_t misses() const { return misses_; }
    [[nodiscard]] std::size_t bytes() const { return bytes_; }

private:
    struct Hash {
        std::size_t operator()(const TurnedKey& k) const;
    };
    using Lru = std::list<std::pair<TurnedKey, Entry>>;  // most lately drawn first

    void destroy(Entry& e);
    void evict_to(std::size_t budget);

    SDL_Renderer* r_;
    Uint32 screen_format_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t hits_ = 0, misses_ = 0;
    Lru lru_;
    std::unordered_map<TurnedKey, Lru::iterator, Hash> index_;
};

}  // namespace quorvex
