#pragma once

#include "media/FFmpegHandles.h"

#include <cstdint>
#include <optional>

// Bitmap subtitles drawn into a YUV 4:2:0 picture: the palette turned from
// RGBA into YUVA with studio-range 10-bit fixed-point arithmetic, and each
// rectangle blended into the picture by its palette entries' alpha.

// An ARGB palette entry (alpha in the top byte, then red, green, blue) as
// alpha, Y, U, V from the top byte down.
uint32_t PaletteEntryToYuva(uint32_t argb);

// Converts every palette entry of a bitmap subtitle rectangle in place.
void ConvertPaletteToYuva(AVSubtitleRect& rect);

// Blends a rectangle whose palette holds YUVA entries into the picture
// (planes Y, U, V; width x height, both even or odd). The rectangle is first
// cut to the picture's size and then moved inside it.
void BlendSubtitleRect(uint8_t* const planes[3], const int linesizes[3], int width, int height,
                       const AVSubtitleRect& rect);

// Blends every rectangle of the subtitle shown from `subtitlePts` into a
// picture unless that subtitle is already in it (`blendedPts`, kept with the
// picture and cleared when a new picture is written into it). Repainting a
// paused picture thus never darkens a half-transparent subtitle further.
// True when it blended.
bool BlendSubtitleOnce(uint8_t* const planes[3], const int linesizes[3], int width, int height,
                       const AVSubtitle& subtitle, double subtitlePts, std::optional<double>& blendedPts);
