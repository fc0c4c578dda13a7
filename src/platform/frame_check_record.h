#pragma once
// A complete frame check's result as bytes, for the cache (video_cache.h),
// and back: a file is checked once. Decoding checks every count against the
// bytes there are, and every frame number against the frames: damaged or
// hostile bytes give nothing. Private to the frame check.
#include "platform/frame_audit.h"

#include <optional>
#include <string>
#include <string_view>

namespace wl {

std::string encodeFrameCheck(const FrameAuditResult& result);
std::optional<FrameAuditResult> decodeFrameCheck(std::string_view bytes);

}  // namespace wl
