// Which reader a photo goes to: by its first bytes, as the formats mark
// themselves, and by its name only for TGA, which has no mark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace readers {

enum class PhotoFormat { png, jpeg, gif, webp, heic, avif, bmp, tga, tiff };

std::optional<PhotoFormat> photo_format(std::span<const std::uint8_t> file, const std::filesystem::path& name);

// "PNG", "JPEG", ...: for messages.
const char* format_name(PhotoFormat format);

// The formats the converter reads, for the message that refuses another:
// "PNG, JPEG, GIF, WebP, HEIC, AVIF, BMP, TGA, TIFF, CEL and PCX".
std::string readable_formats();

}  // namespace readers
