#pragma once
// Where the draw phase puts its pictures. Coordinates are screen (room) coordinates; the
// canvas applies the view so that a handler draws exactly where the game says.
#include <cstdint>
#include <string_view>

namespace quorvex {

struct SpriteInfo;
struct LayerImage;

struct Color {
    std::uint8_t r = 255, g = 255, b = 255;
    friend constexpr bool operator==(Color, Color) = default;
};
inline constexpr Color white{255, 255, 255};
inline constexpr Color black{0, 0, 0};
inline constexpr Color red{255, 0, 0};
inline constexpr Color yellow{255, 255, 0};

enum class Font : std::uint8_t { small, regular, large, hud };
enum class Align : std::uint8_t { left, center, right };

struct ViewRect {
    double x = 0, y = 0, w = 1024, h = 576;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void begin_frame(const ViewRect& view) = 0;
    virtual void sprite(const SpriteInfo& sprite, int frame, double x, double y, double xscale,
                        double yscale, double angle, Color tint, double alpha) = 0;
    virtual void rect(double x1, double y1, double x2, double y2, Color color, double alpha,
                      bool outline) = 0;
    virtual void line(double x1, double y1, double x2, double y2, Color color, double alpha,
                      double width) = 0;
    // A text's position gives its top edge and, by the alignment, its left edge, centre or
    // right edge. `line_width` > 0 wraps at that many pixels.
    virtual void text(Font font, double x, double y, std::string_view text, Align align,
                      Color color, double alpha, double scale = 1, double line_width = 0) = 0;
    virtual double text_width(Font font, std::string_view text) = 0;
    virtual double text_height(Font font) = 0;
    // A layer image repeated side by side across the view, its row's top at y.
    virtual void layer(const LayerImage& image, double x, double y, Color tint, double alpha) = 0;
    virtual void end_frame() = 0;
    // True for a canvas that keeps nothing drawn on it (a headless run): what only puts an
    // image on it can then be left out, while every draw handler of the game still runs.
    [[nodiscard]] virtual bool discards_everything() const { return false; }
};

}  // namespace quorvex
