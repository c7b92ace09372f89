#pragma once
#include <QByteArray>
#include <cstdint>

// A 5 x 7 pixel font for digits, capital letters (small letters are drawn as capitals), space
// and "_-:." drawn straight into an 8-bit plane, so pictures can carry text without a font
// system or a display. Other characters draw as blanks.
class BitmapFont {
public:
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kAdvance = 6;  // glyph plus one column of space

    // Sets the pixels of the text's glyphs to value, each font pixel a scale x scale block,
    // with the top left corner at (x, y); clipped to the plane.
    static void draw(uint8_t* plane, int width, int height, int stride, int x, int y, int scale,
                     const QByteArray& text, uint8_t value);
    static int textWidth(int length, int scale) { return length * kAdvance * scale - scale; }
};
