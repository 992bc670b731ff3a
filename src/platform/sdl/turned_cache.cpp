/*
 * Holds pictures as packed pixels of their lit pieces, within a byte budget. `get` looks a key up
 * in `index_`; a hit moves to the front of `lru_`, while a miss is made, room is cleared from the
 * back, and the new entry goes in front. `texture` adds SDL textures to an entry later, and they
 * count towards the same budget. `lru_` and `index_` hold the same keys, and `bytes_` is the sum
 * of the entries' `bytes`, so they must change together. Nothing here locks; `entry_of` touches no
 * cache state, which lets another thread call it.
 */
#include "platform/sdl/turned_cache.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quorvex {

namespace {

// Blending this many clear pixels costs about what one more copy does.
constexpr int copy_cost = 256;
constexpr int block = 16;

int area(const SDL_Rect& r) { return r.w * r.h; }

SDL_Rect united(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

}  // namespace

std::vector<SDL_Rect> lit_pieces(const Pixmap& pm) {
    const SDL_Rect whole{0, 0, pm.width, pm.height};
    if (pm.width * pm.height < 64 * 64) return {whole};
    // The lit part of each block, then runs of them along each row of blocks.
    std::vector<std::vector<SDL_Rect>> rows;
    for (int by = 0; by < pm.height; by += block) {
        std::vector<SDL_Rect>& row = rows.emplace_back();
        for (int bx = 0; bx < pm.width; bx += block) {
            // The bounds start inside out, so a block without a lit pixel keeps `r` below `l` and
            // is skipped.
            int l = bx + block, t = by + block, r = bx - 1, b = by - 1;
            for (int y = by; y < std::min(by + block, pm.height); ++y)
                for (int x = bx; x < std::min(bx + block, pm.width); ++x)
                    if (pm.pixels[static_cast<std::size_t>(y * pm.width + x)] & 255) {
                        l = std::min(l, x);
                        r = std::max(r, x);
                        t = std::min(t, y);
                        b = std::max(b, y);
                    }
            if (r < l) continue;
            const SDL_Rect lit{l, t, r - l + 1, b - t + 1};
            // Joins two runs when the clear pixels this adds cost no more than a copy. Two full 16
            // x 16 blocks with one clear block between them make 48 * 16 = 768, just within 256 +
            // 256 + 256, and are joined; with two clear blocks between, 1024 is too much.
            if (!row.empty() && area(united(row.back(), lit)) <= area(row.back()) + area(lit) + copy_cost)
                row.back() = united(row.back(), lit);
            else
                row.push_back(lit);
        }
    }
    // Runs of the same width stacked row on row become one: the lines of a grid. Pieces
    // of one row never share columns, so neither do the stacks.
    std::vector<SDL_Rect> pieces;
    // Indices rather than pointers, because `pieces` may move its storage as it grows.
    std::map<std::pair<int, int>, std::size_t> open;  // (left, width) -> piece ending on the last row
    for (const auto& row : rows) {
        std::map<std::pair<int, int>, std::size_t> next;
        for (const SDL_Rect& r : row) {
            const auto it = open.find({r.x, r.w});
            if (it != open.end()) {
                SDL_Rect& above = pieces[it->second];
                const SDL_Rect u = united(above, r);
                if (area(u) <= area(above) + area(r) + copy_cost) {
                    above = u;
                    next[{r.x, r.w}] = it->second;
                    continue;
                }
            }
            next[{r.x, r.w}] = pieces.size();
            pieces.push_back(r);
        }
        // A stack with no matching run in this row is not carried over, so it ends here.
        open = std::move(next);
    }
    int lit = 0;
    for (const SDL_Rect& p : pieces) lit += area(p);
    // Above 70 percent coverage the split is not worth it: on 100 x 100, pieces of 7000 pixels
    // stay and 7001 give the whole. A fully clear picture also comes back whole, so the result is
    // never empty.
    if (pieces.empty() || lit * 10 > area(whole) * 7) return {whole};
    return pieces;
}

TurnedCache::TurnedCache(SDL_Renderer* renderer, Uint32 screen_format, std::size_t budget_bytes)
    : r_(renderer), screen_format_(screen_format), budget_(budget_bytes) {}

TurnedCache::~TurnedCache() {
    // The renderer must still exist at this point, since destroying it frees its textures too.
    for (auto& [key, e] : lru_) destroy(e);
}

void TurnedCache::destroy(Entry& e) {
    for (Piece& p : e.pieces) SDL_DestroyTexture(p.texture);
    e.pieces.clear();
}

std::size_t TurnedCache::Hash::operator()(const TurnedKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.image);
    // The mirrors go in as one number from 0 to 3, so x alone and y alone differ.
    for (const int v : {k.frame, k.w, k.h, k.turn, (k.mirror_x ? 1 : 0) | (k.mirror_y ? 2 : 0), static_cast<int>(k.look)})
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h;
}

TurnedCache::Entry TurnedCache::entry_of(const TurnedImage& image) {
    Entry e;
    // The entry keeps a width of 0, by which `get` knows to return null and store nothing.
    if (image.pixels.width <= 0 || image.pixels.height <= 0) return e;
    e.w = image.pixels.width;
    e.h = image.pixels.height;
    e.anchor_x = image.anchor_x;
    e.anchor_y = image.anchor_y;
    e.opaque = image.opaque;
    const std::vector<SDL_Rect> parts =
        image.opaque ? std::vector<SDL_Rect>{{0, 0, e.w, e.h}} : lit_pieces(image.pixels);
    std::size_t lit = 0;
    for (const SDL_Rect& part : parts) lit += static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h);
    // Sized once for all the pieces, so `out` stays valid while they are written one after
    // another.
    e.pixels.resize(lit);
    // ARGB8888 is what SDL's software renderer takes fastest onto an XRGB screen, and the
    // canvas's own copies read it the same way.
    std::uint32_t* out = e.pixels.data();
    for (const SDL_Rect& part : parts) {
        e.pieces.push_back(Piece{part, static_cast<std::size_t>(out - e.pixels.data())});
        for (int y = 0; y < part.h; ++y) {
            const std::uint32_t* row =
                image.pixels.pixels.data() + static_cast<std::size_t>((part.y + y) * image.pixels.width + part.x);
            // RGBA to ARGB, the alpha moving from the lowest byte to the highest: 0x11223380
            // becomes 0x80112233.
            for (int x = 0; x < part.w; ++x) out[x] = row[x] >> 8 | row[x] << 24;
            out += part.w;
        }
    }
    e.bytes = lit * 4;
    return e;
}

TurnedCache::Entry* TurnedCache::get(const TurnedKey& key, const std::function<Entry()>& make) {
    if (const auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        // Splicing moves the node itself, so the iterator in `index_` and pointers to the entry
        // stay good.
        lru_.splice(lru_.begin(), lru_, it->second);
        return &it->second->second;
    }
    ++misses_;
    Entry e = make();
    if (e.w <= 0 || e.h <= 0) return nullptr;
    // Room is made before the entry goes in, so it cannot push itself out. With a budget of 100
    // and an entry of 30, the others shrink to 70. An entry larger than the budget clears out all
    // but the kept ones and is stored all the same.
    evict_to(budget_ > e.bytes ? budget_ - e.bytes : 0);
    lru_.emplace_front(key, std::move(e));
    index_.emplace(key, lru_.begin());
    bytes_ += lru_.front().second.bytes;
    return &lru_.front().second;
}

void TurnedCache::evict_to(std::size_t budget) {
    // From the least lately drawn, passing over the kept.
    auto it = lru_.end();
    // When only kept entries are left the loop ends at the front, with `bytes_` perhaps still over
    // the budget.
    while (bytes_ > budget && it != lru_.begin()) {
        --it;
        auto& [key, e] = *it;
        if (e.kept) continue;
        destroy(e);
        bytes_ -= e.bytes;
        // `key` refers into the list node, so the index entry has to go before the node does.
        index_.erase(key);
        it = lru_.erase(it);
    }
}

void TurnedCache::release_kept() {
    // Nothing is freed here; the next miss that needs room may take them.
    for (auto& entry : lru_) entry.second.kept = false;
}

SDL_Texture* TurnedCache::texture(Entry& e, Piece& p) {
    if (p.texture) return p.texture;
    // A solid picture in the screen's own format is a plain copy.
    const bool same_as_screen =
        e.opaque && (screen_format_ == SDL_PIXELFORMAT_RGB888 || screen_format_ == SDL_PIXELFORMAT_ARGB8888);
    // Both screen formats have 32 bits with the colours in the same places, so the packed pixels
    // fit either without conversion.
    const Uint32 format = same_as_screen ? screen_format_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
    p.texture = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, p.at.w, p.at.h);
    if (!p.texture) return nullptr;
    SDL_UpdateTexture(p.texture, nullptr, e.pixels.data() + p.offset, p.at.w * 4);
    SDL_SetTextureBlendMode(p.texture, e.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const std::size_t more = static_cast<std::size_t>(p.at.w) * static_cast<std::size_t>(p.at.h) * 4;
    // Added to the entry and the total alike, so that eviction later takes off exactly what was
    // counted. Nothing is evicted here, so the total may pass the budget until the next miss.
    e.bytes += more;
    bytes_ += more;
    return p.texture;
}

}  // namespace quorvex
