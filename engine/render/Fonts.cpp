/*
 * Opens fonts on demand and keeps each one by face and pixel size. Get looks in the shared map
 * first; on a miss it starts SDL_ttf if needed, finds the face's file and opens it. CloseAll
 * empties the map, so pointers handed out earlier must not be used afterwards.
 */
#include "engine/render/Fonts.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"

namespace eng::Fonts {

namespace {
std::map<std::pair<int, int>, TTF_Font*>& Open() {
    static std::map<std::pair<int, int>, TTF_Font*> open;
    return open;
}

std::string FindFace(FontFace face) {
    const bool bold = face == FontFace::Bold;
    const char* candidates[] = {
        bold ? "fonts/Comfortaa-Bold.ttf" : "fonts/Comfortaa-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" : "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* c : candidates) {
        if (c[0] != '/') {
            if (auto p = Resources::Find(c)) return *p;
            continue;
        }
        // With an error code the check returns false instead of throwing, so the next candidate is
        // tried.
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return {};
}
}  // namespace

TTF_Font* Get(FontFace face, int pixelSize) {
    auto key = std::make_pair(int(face), pixelSize);
    auto& open = Open();
    if (auto it = open.find(key); it != open.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error("fonts: {}", TTF_GetError());
        // The null is kept too: this face and size is neither retried nor logged again until
        // CloseAll.
        return open[key] = nullptr;
    }
    // Indexed by the face's value, so only 0 and 1 fit. A found path outlasts CloseAll; an empty
    // one is searched for again at the next uncached size.
    static std::string paths[2];
    std::string& path = paths[int(face)];
    if (path.empty()) path = FindFace(face);
    TTF_Font* f = nullptr;
    if (path.empty()) {
        Log::Error("fonts: no font file for the {} face", face == FontFace::Bold ? "bold" : "regular");
    } else {
        f = TTF_OpenFont(path.c_str(), pixelSize);
        if (!f) Log::Error("fonts: {}: {}", path, TTF_GetError());
        else TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    return open[key] = f;
}

void CloseAll() {
    for (auto& [k, f] : Open())
        if (f) TTF_CloseFont(f);
    Open().clear();
}

}  // namespace eng::Fonts
