#pragma once
// The credits: who made the game, then the open-source projects it is built on.
#include <array>
#include <string_view>

#include "core/world.h"

namespace quorvex {

// The projects the game and its tests are built with, A to Z, five, five and four to a line.
inline constexpr std::array<std::string_view, 3> credits_thanks{
    "cpp-httplib, DejaVu fonts, fontconfig, FreeType, Google Benchmark,",
    "GoogleTest, libcurl, nlohmann-json, SDL, SDL_image,",
    "SDL_ttf, SimpleIni, SQLite, STK",
};

class creditstext final : public Instance {
public:
    void create() override { thanks = 0; }
    void step() override;
    void draw(Canvas& canvas) const override;

    Num thanks = 0;  // 1 once the second page shows; it never turns back
};

}  // namespace quorvex
