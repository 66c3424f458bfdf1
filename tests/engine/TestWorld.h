/*
 * Gives a test an engine world whose one content root is an empty temporary folder. The resource
 * roots, layout cache, time and input it sets are shared by the whole process, so a second live
 * instance would take the roots from the first.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Clock.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layout.h"
#include "engine/scene/World.h"

// A world over a scratch content folder: tests write the layouts they need into it.
struct TestWorld {
    std::filesystem::path dir;
    eng::World world;
    TestWorld() {
        // The process id separates test programs running at once, the counter separates instances
        // within one.
        dir = std::filesystem::temp_directory_path() /
              ("quorrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir / "layouts");
        eng::Resources::SetRoots({dir.string()});
        eng::Layout::ClearCache();
        eng::Time::Reset();
        eng::Input::Reset();
    }
    // The world member is destroyed after this body, when its folder is already gone.
    ~TestWorld() {
        eng::Layout::ClearCache();
        eng::Resources::SetRoots({QUORREL_CONTENT_BUILD_DIR, QUORREL_CONTENT_SOURCE_DIR});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        auto p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0f / 60.0f);
    }
    static int& counter() {
        static int c = 0;
        return c;
    }
};
