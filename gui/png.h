#pragma once
// A PNG writer of our own: 8-bit RGB, one IDAT of a single fixed-Huffman DEFLATE block.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gui {

uint32_t crc32_png(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> bytes);

// One final DEFLATE block with the fixed codes (greedy matches over a hash chain).
std::vector<uint8_t> deflate_fixed(std::span<const uint8_t> data);

void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data);

// `rgb` holds width × height × 3 bytes, rows top to bottom.
std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgb);

// RGBA with premultiplied alpha to RGB: channels divided by alpha for 0 < a < 255.
void unpremultiply_rgb(std::span<const uint8_t> rgba, std::vector<uint8_t>& rgb);

}  // namespace vexa::gui
