#pragma once
// Boots the real World on test doubles: step frames with scripted input and look at the
// instances, the shared records, the draw and audio logs and the save directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

#include "core/world.h"
#include "frontend/screens.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"
#include "shared/savefile.h"

namespace quorvex::testing {

// The whole of a file as it stands on the disk, or nothing if it cannot be read.
inline std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary files of replaces of `file` in `dir`: none is left once a replace is over.
inline int temp_files_of(const std::filesystem::path& dir, std::string_view file) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        n += e.path().filename().string().rfind(std::string(file) + ".tmp", 0) == 0;
    return n;
}

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quorvex-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] std::string str() const { return path_.string(); }
    [[nodiscard]] std::filesystem::path path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Input for one frame: keys held (pressed in the first frame they are held), the pointer.
struct Frame {
    InputFrame in;
    Frame& hold(std::initializer_list<Key> keys) {
        for (Key k : keys) in.hold(k);
        return *this;
    }
    Frame& press(Key k) { in.press(k); return *this; }
    Frame& release(Key k) { in.release(k); return *this; }
    Frame& pointer(double x, double y) { in.pointer_x = x; in.pointer_y = y; return *this; }
    Frame& touch_down() { in.pointer_pressed = true; in.pointer_held = true; return *this; }
    Frame& touch_held() { in.pointer_held = true; return *this; }
    Frame& touch_up() { in.pointer_released = true; in.pointer_held = false; return *this; }
    Frame& lose_focus() { in.focus_lost = true; return *this; }
    Frame& pad(int slot) { in.pads[static_cast<std::size_t>(slot)].connected = true; return *this; }
    Frame& stick(double x, double y, int slot = 0) {
        pad(slot);
        in.pads[static_cast<std::size_t>(slot)].left_x = x;
        in.pads[static_cast<std::size_t>(slot)].left_y = y;
        return *this;
    }
    Frame& pad_press(PadButton b, int slot = 0) {
        pad(slot);
        in.pads[static_cast<std::size_t>(slot)].pressed.set(static_cast<std::size_t>(b));
        return *this;
    }
    Frame& pad_release(PadButton b, int slot = 0) {
        pad(slot);
        in.pads[static_cast<std::size_t>(slot)].released.set(static_cast<std::size_t>(b));
        return *this;
    }
    operator const InputFrame&() const { return in; }  // NOLINT
};

class Harness : public HeadlessDevices {
public:
    explicit Harness(PlatformKind kind = PlatformKind::linux, ScreenTable table = make_screen_table())
        : storage(dir.str()),
          world(Services{canvas, audio, storage, display, system}, kind, std::move(table)) {
        world.random.seed(12345);
    }

    // Runs the boot screen; the menu is there after the first frame.
    void boot() {
        world.start(Screen::boot);
        world.random.seed(12345);
        step();
    }
    // Enters a screen directly, as if the previous frame had asked for it.
    void enter(Screen s) {
        world.start(s);
    }
    // Each step is drawn, as a window showing every step would draw it.
    void step(int frames = 1, const InputFrame& in = {}) {
        for (int i = 0; i < frames; ++i) {
            world.frame(in);
            world.draw();
        }
    }
    void step(const Frame& f, int frames = 1) { step(frames, f.in); }

    template <class T>
    T& only() {
        EXPECT_EQ(world.count<T>(), 1);
        T* t = world.first<T>();
        if (!t) throw std::runtime_error("no instance of the asked kind");
        return *t;
    }

    [[nodiscard]] Num saved(std::string_view key, Num fallback = -999) {
        SaveFile f(storage);
        return f.read(key, fallback);
    }
    void save(std::string_view key, Num value) {
        SaveFile f(storage);
        f.write(key, value);
    }
    [[nodiscard]] bool save_exists() const { return storage.exists(SaveFile::file_name); }

    TempDir dir;
    FileStorage storage;
    World world;
};

}  // namespace quorvex::testing
