// A float colour (channels nominally 0..1) and its packing into 32-bit words.
// Packing rounds each channel * 255 to the nearest integer and combines the
// results without clamping or masking, so a channel outside 0..1 spills into
// its neighbours, as the old packer did.
#pragma once

#include <cstdint>

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }
};

// 0xRRGGBBAA.
uint32_t colorToRGBA(const Color& colour);
// 0xAARRGGBB, the Direct3D colour word.
uint32_t colorToARGB(const Color& colour);
// Each byte of 0xAARRGGBB times the float nearest 1/255.
Color colorFromARGB(uint32_t word);
