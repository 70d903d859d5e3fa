// The process-wide device queue and the device-memory steps every pass is built from.
#include "device/device.h"

#include "col_code.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Talvine {

namespace {

std::optional<DeviceKind> chosenDevice;
bool queueMade = false;

DeviceKind deviceKindInForce()
{
    if (chosenDevice)
        return *chosenDevice;
    const char* fromEnvironment = std::getenv("TALVINE_DEVICE");
    return fromEnvironment != nullptr ? parseDeviceKind(fromEnvironment) : DeviceKind::gpu;
}

// No fallback: a kind that the runtime cannot find throws its own error from the selector.
sycl::queue makeQueue(DeviceKind kind)
{
    const sycl::property_list inOrder{sycl::property::queue::in_order{}};
    switch (kind) {
    case DeviceKind::cpu:
        return sycl::queue{sycl::cpu_selector_v, inOrder};
    case DeviceKind::any:
        return sycl::queue{sycl::default_selector_v, inOrder};
    case DeviceKind::gpu:
        break;
    }
    return sycl::queue{sycl::gpu_selector_v, inOrder};
}

} // namespace

DeviceKind parseDeviceKind(std::string_view name)
{
    if (name == "gpu")
        return DeviceKind::gpu;
    if (name == "cpu")
        return DeviceKind::cpu;
    if (name == "any")
        return DeviceKind::any;
    throw std::invalid_argument("unknown device '" + std::string(name) + "': choose gpu, cpu or any");
}

void chooseDevice(DeviceKind kind)
{
    if (queueMade)
        throw std::logic_error("the device is chosen before the first field update");
    chosenDevice = kind;
}

std::string deviceName()
{
    return ParticleField::ColCode::q_shared().get_device().get_info<sycl::info::device::name>();
}

void startDeviceRuntime()
{
    // A device alive keeps AdaptiveCpp's runtime, which unloads its back ends when the last one goes.
    [[maybe_unused]] static const std::vector<sycl::device> devices = sycl::device::get_devices();
}

sycl::queue& ParticleField::ColCode::q_shared()
{
    // Built at the first field update; without a device of the chosen kind the runtime's words leave here.
    static sycl::queue q = [] {
        const DeviceKind kind = deviceKindInForce();
        try {
            sycl::queue made = makeQueue(kind);
            queueMade = true;
            return made;
        } catch (const sycl::exception& error) {
            throw NoDevice(kind, error.what());
        }
    }();
    return q;
}

namespace Device {

std::size_t particleCount(std::size_t positionCount, std::size_t velocityCount)
{
    if (positionCount != velocityCount)
        throw std::length_error("particle field holds " + std::to_string(positionCount) + " positions but " +
                                std::to_string(velocityCount) + " velocities");
    if (positionCount >= maxParticles)
        throw std::length_error("particle field holds " + std::to_string(positionCount) +
                                " particles; a device pass takes fewer than 2^30");
    return positionCount;
}

namespace {

float* allocate(sycl::queue& queue, Memory memory, std::size_t count)
{
    return memory == Memory::shared ? sycl::malloc_shared<float>(count, queue)
                                    : sycl::malloc_device<float>(count, queue);
}

} // namespace

FloatBuffer::FloatBuffer(sycl::queue& queue_, Memory memory, std::size_t count_, const char* name)
    : queue(queue_), count(count_), data(allocate(queue_, memory, count_))
{
    // A zero-size allocation may legitimately come back empty.
    if (data == nullptr && count != 0)
        throwAllocationFailure(name, count, "floats", memory);
}

void throwAllocationFailure(const char* name, std::size_t count, const char* elements, Memory memory)
{
    throw sycl::exception(sycl::make_error_code(sycl::errc::memory_allocation),
                          std::string("could not allocate device buffer ") + name + " of " + std::to_string(count) +
                              " " + elements + " in " + (memory == Memory::shared ? "shared" : "device") + " memory");
}

FloatBuffer::~FloatBuffer() { sycl::free(data, queue); }

bool readsHostMemory(const sycl::queue& queue) { return queue.get_device().has(sycl::aspect::usm_system_allocations); }

void submitCopy(sycl::queue& queue, void* destination, const void* source, std::size_t bytes)
{
    queue.submit([&](sycl::handler& handler) { handler.memcpy(destination, source, bytes); });
}

void copyAndWait(sycl::queue& queue, void* destination, const void* source, std::size_t bytes)
{
    submitCopy(queue, destination, source, bytes);
    queue.wait();
}

} // namespace Device
} // namespace Talvine
