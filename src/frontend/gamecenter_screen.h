#pragma once
// The Game Center screen's buttons, on iOS only: one logs in and shows the service's
// boards, one logs out.
#include "art/board_sprites.h"
#include "frontend/touchbutton.h"

namespace quorvex {

class gcscores final : public touchbutton {
public:
    gcscores() : touchbutton(sprites::button_gcscores, Placement::view) {}
    void create() override;

private:
    void action() override;
};

class gclogout final : public touchbutton {
public:
    gclogout() : touchbutton(sprites::button_gclogout, Placement::view) {}
    void create() override;

private:
    void action() override;
};

}  // namespace quorvex
