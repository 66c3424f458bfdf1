#pragma once

typedef struct _TTF_Font TTF_Font;

namespace eng {
enum class FontFace;

// The game's two faces: a rounded display face, with DejaVu as the fallback where it is missing.
namespace Fonts {
// Opened on first use and kept; nullptr (logged once) when no font file can be found.
TTF_Font* Get(FontFace face, int pixelSize);
void CloseAll();
}  // namespace Fonts
}  // namespace eng
