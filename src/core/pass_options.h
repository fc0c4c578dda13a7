#pragma once
// The two pass options that decide how a pass is measured and reported: the
// direction in which the boat moves relative to the camera, and the method.
namespace wl {

enum class BoatDirection {
    TowardCamera,    // "Coming toward Camera": the boat starts at the far (y = 0) end
    AwayFromCamera,  // "Going away from Camera": the boat starts at the near (y = -259) end
};

enum class MeasurementMethod {
    FullRecordPath,   // every sample of the sample plan
    ShortRecordPath,  // every second sample: 1, 3, 5, ...
    EveryFrame,       // every frame from the starting to the ending frame at the frame interval
};

// Course length from gate to gate, metres.
inline constexpr double kCourseLength = 259.0;

}  // namespace wl
