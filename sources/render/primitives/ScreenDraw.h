// Drawing straight onto the screen, outside any scene object: a textured
// (or flat) rectangle and a line two pixels wide, in pixels with the
// fixed-function pipeline. Each draw counts in the scene's draws from
// memory and leaves the vertex format as it found it. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "platform/d3d9/D3D9.h"

class CTexture;

// Keeps the device's vertex format for the lifetime of the object.
class ScopedFVF {
public:
    explicit ScopedFVF(IDirect3DDevice9* device);
    ~ScopedFVF();
    ScopedFVF(const ScopedFVF&) = delete;
    ScopedFVF& operator=(const ScopedFVF&) = delete;

private:
    IDirect3DDevice9* m_device;
    DWORD m_fvf = 0;
};

// Just short of 1, so that clamped and wrapped lookups agree at the far edge.
constexpr float kAlmostOne = 0.99999f;

// A rectangle of width x height pixels at (x, y) with the texture's
// coordinates u0..u1 and v0..v1 (an end of exactly 1 is taken as 0.99999)
// and the colour at every corner. Without a texture the colour alone is
// drawn, alpha-blended, without depth.
void drawScreenQuad(float x, float y, float width, float height, float u0, float u1, float v0, float v1,
    D3DCOLOR colour, const SharedPtr<CTexture>& texture);

// A white line from (x0, y0) to (x1, y1), two pixels wide, textured with
// "Texture_for_lines.bmp"; counts its two triangles in the current scene.
void drawScreenLine(float x0, float y0, float x1, float y1);
