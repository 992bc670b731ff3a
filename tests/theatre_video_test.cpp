// The Theatre's video key: V or gamepad Y on the framed "Last" or "Best" hands that replay
// to the program that writes videos, shows how far it has got and what came of it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "frontend/theatre.h"
#include "harness.h"

namespace quorvex {
namespace {

using testing::Frame;
using testing::Harness;

class ScriptedVideoMaker final : public VideoMaker {
public:
    void start(std::string_view replay, std::string_view mode) override {
        started.push_back(std::string(replay) + " " + std::string(mode));
        state = State::writing;
    }
    State poll() override {
        const State s = state;
        if (s != State::writing) state = State::idle;  // an end is told once
        return s;
    }
    [[nodiscard]] double progress() const override { return part; }
    [[nodiscard]] const std::string& video() const override { return name; }

    std::vector<std::string> started;
    State state = State::idle;
    double part = 0;
    std::string name;
};

class TheatreVideo : public ::testing::Test {
protected:
    TheatreVideo() {
        h.world.videomaker = &maker;
        h.boot();
        h.world.goto_screen(Screen::replays);
        h.step();
        for (const char* f : {"rushreplay.txt", "endhsreplay.txt", "pacreplay.txt"})
            std::ofstream(h.dir.path() / f) << "0\n0\n0\n5\n5\n";
    }
    [[nodiscard]] bool drawn(std::string_view text) const { return h.canvas.find_text(text) != nullptr; }
    ScriptedVideoMaker maker;
    Harness h;
};

TEST_F(TheatreVideo, VOrGamepadYOnTheFramedReplayButtonWritesThatReplay) {
    struct Case {
        std::vector<Key> moves;  // from "Last" of Rush, the frame hidden
        bool pad;
        const char* started;
    };
    const std::vector<Case> cases = {
        {{Key::up}, false, "rushreplay.txt rush"},  // shows the frame where it stands
        {{Key::right, Key::down}, false, "endhsreplay.txt endless"},
        {{Key::left}, true, "pacreplay.txt pacifism"},
    };
    for (const Case& c : cases) {
        maker.started.clear();
        maker.state = VideoMaker::State::idle;
        h.world.goto_screen(Screen::menu);
        h.step();
        h.world.goto_screen(Screen::replays);
        h.step();
        for (Key k : c.moves) h.step(Frame().press(k));
        h.step(c.pad ? Frame().pad_press(PadButton::y) : Frame().press(Key::v));
        EXPECT_EQ(maker.started, std::vector<std::string>{c.started});
        EXPECT_EQ(h.world.screen(), Screen::replays);  // no playback starts
    }
}

TEST_F(TheatreVideo, NothingIsWrittenWithoutAFramedReplayButton) {
    h.step(Frame().press(Key::v));  // the frame not shown yet
    h.step(Frame().press(Key::down).press(Key::down));
    h.step(Frame().press(Key::v));  // the frame on the back button
    EXPECT_TRUE(maker.started.empty());
}

TEST_F(TheatreVideo, ABarShowsHowFarItHasGotAndOneVideoIsWrittenAtATime) {
    h.step(Frame().press(Key::up));
    h.step(Frame().press(Key::v));
    maker.part = 0.25;
    h.step();
    ASSERT_TRUE(drawn("Writing video"));
    const theatrevideo& v = h.only<theatrevideo>();
    EXPECT_EQ(v.progress, 0.25);
    // The bar, 8 pixels high: its outline and a fill a quarter of its width.
    std::vector<double> widths;
    for (const auto& c : h.canvas.calls)
        if (c.kind == DrawCall::Kind::rect && c.y2 - c.y == 8) widths.push_back(c.x2 - c.x);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_DOUBLE_EQ(widths[1], widths[0] / 4);
    h.step(Frame().press(Key::right));
    h.step(Frame().press(Key::v));
    EXPECT_EQ(maker.started.size(), 1u);
}

TEST_F(TheatreVideo, WhatCameOfItShowsForAWhile) {
    struct Case {
        VideoMaker::State end;
        const char* says;
    };
    const std::vector<Case> cases = {
        {VideoMaker::State::done, "Video saved: videos/rush-rushreplay-20270102-101500.webm"},
        {VideoMaker::State::failed, "The video could not be written"},
        {VideoMaker::State::missing, "Videos need the quorvex-video package"},
    };
    maker.name = "videos/rush-rushreplay-20270102-101500.webm";
    for (const Case& c : cases) {
        maker.state = c.end;
        h.step();
        EXPECT_TRUE(drawn(c.says)) << c.says;
        EXPECT_FALSE(drawn("Writing video"));
        h.step(theatrevideo::notice_frames - 1);
        EXPECT_TRUE(drawn(c.says)) << c.says;
        h.step();
        EXPECT_FALSE(drawn(c.says)) << c.says;
    }
}

TEST_F(TheatreVideo, WithoutTheProgramTheNoticeNamesItsPackage) {
    h.world.videomaker = nullptr;
    h.step(Frame().press(Key::up));
    h.step(Frame().press(Key::v));
    EXPECT_TRUE(drawn("Videos need the quorvex-video package"));
}

TEST_F(TheatreVideo, AReplayNotSavedShowsTheTheatresNotice) {
    h.step(Frame().press(Key::down));  // "Best" of Rush: no file
    h.step(Frame().press(Key::v));
    EXPECT_TRUE(maker.started.empty());
    EXPECT_TRUE(drawn("No Replay Saved"));
}

}  // namespace
}  // namespace quorvex
