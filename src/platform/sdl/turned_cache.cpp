#include "platform/sdl/turned_cache.h"

#include <vector>

namespace quorvex {

TurnedCache::TurnedCache(SDL_Renderer* renderer, Uint32 screen_format, std::size_t budget_bytes)
    : r_(renderer), screen_format_(screen_format), budget_(budget_bytes) {}

TurnedCache::~TurnedCache() {
    for (auto& [key, e] : lru_) SDL_DestroyTexture(e.texture);
}

std::size_t TurnedCache::Hash::operator()(const TurnedKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.image);
    for (const int v : {k.frame, k.w, k.h, k.turn, (k.mirror_x ? 1 : 0) | (k.mirror_y ? 2 : 0)})
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h;
}

const TurnedCache::Entry* TurnedCache::get(const TurnedKey& key, const std::function<TurnedImage()>& make) {
    if (const auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        lru_.splice(lru_.begin(), lru_, it->second);
        return &it->second->second;
    }
    ++misses_;
    const TurnedImage image = make();
    if (image.pixels.width <= 0 || image.pixels.height <= 0) return nullptr;
    Entry e;
    e.texture = upload(image);
    if (!e.texture) return nullptr;
    e.w = image.pixels.width;
    e.h = image.pixels.height;
    e.anchor_x = image.anchor_x;
    e.anchor_y = image.anchor_y;
    e.opaque = image.opaque;
    e.bytes = static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h) * 4;
    evict_to(budget_ > e.bytes ? budget_ - e.bytes : 0);
    lru_.emplace_front(key, e);
    index_.emplace(key, lru_.begin());
    bytes_ += e.bytes;
    return &lru_.front().second;
}

void TurnedCache::evict_to(std::size_t budget) {
    while (bytes_ > budget && !lru_.empty()) {
        auto& [key, e] = lru_.back();
        SDL_DestroyTexture(e.texture);
        bytes_ -= e.bytes;
        index_.erase(key);
        lru_.pop_back();
    }
}

SDL_Texture* TurnedCache::upload(const TurnedImage& image) {
    // ARGB8888 is what SDL's software blitters blend fastest onto an XRGB screen; a solid
    // image in the screen's own format is a plain copy.
    const int w = image.pixels.width, h = image.pixels.height;
    std::vector<std::uint32_t> argb(image.pixels.pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t p = image.pixels.pixels[i];
        argb[i] = p >> 8 | p << 24;
    }
    const bool same_as_screen = image.opaque && (screen_format_ == SDL_PIXELFORMAT_RGB888 ||
                                                 screen_format_ == SDL_PIXELFORMAT_ARGB8888);
    const Uint32 format = same_as_screen ? screen_format_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
    SDL_Texture* t = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
    SDL_SetTextureBlendMode(t, image.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace quorvex
