#pragma once

namespace engine {

// One reading of the device's accelerometer, in g along each axis.
struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

// The device's sensors. The desktop has no accelerometer: switching it only leaves a
// "device" record ("accelerometer on" / "accelerometer off") in the run.
class Device {
public:
    static void setAccelerometerEnabled(bool enabled);
};

}  // namespace engine
