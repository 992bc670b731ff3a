#pragma once
// Typing a line of text, as for the nickname. While the platform's text entry is on, the
// keyboard belongs to it: what is typed reaches the game as `InputFrame::typing` and no
// key counts as held, pressed or released, nor does the pointer press anything. So the
// Escape that cancels the entry cannot also quit the game behind it.
namespace quorvex {

class TextEntry {
public:
    virtual ~TextEntry() = default;
    // From the next frame on.
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool active() const = 0;
};

}  // namespace quorvex
