/*
 * Turns an accelerometer switch into a run record, without creating a Platform if none exists.
 */
#include "engine/platform/Device.h"

#include "engine/platform/Platform.h"

namespace engine {

void Device::setAccelerometerEnabled(bool enabled) {
    if (Platform* p = Platform::getInstanceIfExists()) p->record("device", enabled ? "accelerometer on" : "accelerometer off");
}

}  // namespace engine
