// Choosing the shared queue's device: by name, by the environment, by the
// program, and never once the queue exists. The queue is made once per
// process, so each case runs in a fresh child process.
#include "talvineCL.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sycl/sycl.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Talvine::DeviceKind;

void expectInFreshProcess(const char* value, const std::function<std::string()>& check)
{
    Talvine::Testing::expectInFreshProcess("TALVINE_DEVICE", value, check);
}

template <typename Error>
std::string expectError(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
    } catch (const Error& error) {
        const std::string what = error.what();
        return what.find(message) != std::string::npos ? std::string{} : "wrong message: " + what + "\n";
    } catch (const std::exception& error) {
        return std::string("wrong error type: ") + error.what() + "\n";
    }
    return "no error for: " + message + "\n";
}

TEST(DeviceChoice, NamesParseExactly)
{
    EXPECT_EQ(Talvine::parseDeviceKind("gpu"), DeviceKind::gpu);
    EXPECT_EQ(Talvine::parseDeviceKind("cpu"), DeviceKind::cpu);
    EXPECT_EQ(Talvine::parseDeviceKind("any"), DeviceKind::any);
    for (const char* bad : {"GPU", "", "cpu ", "host", "gpu0"}) {
        try {
            Talvine::parseDeviceKind(bad);
            ADD_FAILURE() << "'" << bad << "' was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), std::string("unknown device '") + bad + "': choose gpu, cpu or any");
        }
    }
}

TEST(DeviceChoice, AnUnknownEnvironmentValueIsAnErrorWithTheChoices)
{
    expectInFreshProcess("fastest", [] {
        return expectError<std::invalid_argument>([] { Talvine::deviceName(); },
                                                  "unknown device 'fastest': choose gpu, cpu or any");
    });
}

// Whatever the runtime, "any" finds a device, and the choice is closed once the queue exists.
TEST(DeviceChoice, TheProgramsChoiceWinsOverTheEnvironmentUntilTheQueueExists)
{
    expectInFreshProcess("fastest", [] {
        Talvine::chooseDevice(DeviceKind::any);
        if (Talvine::deviceName().empty())
            return std::string("the device has no name\n");
        return expectError<std::logic_error>([] { Talvine::chooseDevice(DeviceKind::gpu); },
                                             "before the first field update");
    });
}

// Starting the runtime before the window chooses no device and reads no
// TALVINE_DEVICE: the program's choice still wins, and a bad value is still said at the first use.
TEST(DeviceChoice, StartingTheRuntimeLeavesTheChoiceOpen)
{
    expectInFreshProcess("fastest", [] {
        Talvine::startDeviceRuntime();
        Talvine::chooseDevice(DeviceKind::any);
        return Talvine::deviceName().empty() ? std::string("the device has no name\n") : std::string();
    });
    expectInFreshProcess("fastest", [] {
        Talvine::startDeviceRuntime();
        return expectError<std::invalid_argument>([] { Talvine::deviceName(); }, "unknown device 'fastest'");
    });
}

#ifdef TALVINE_SYCL_STANDIN
// The stand-in's one device is a GPU: it is the default, and "cpu" finds nothing,
// with the runtime's own message.
TEST(DeviceChoice, OnTheStandInTheDefaultIsItsGpuAndCpuFindsNothing)
{
    for (const char* value : {static_cast<const char*>(nullptr), "gpu", "any"}) {
        expectInFreshProcess(value, [] {
            const std::string name = Talvine::deviceName();
            return name.find("emulated GPU") != std::string::npos ? std::string{} : "device: " + name + "\n";
        });
    }
    expectInFreshProcess("cpu", [] {
        return expectError<Talvine::NoDevice>([] { Talvine::deviceName(); },
                                              "No device of requested type 'info::device_type::cpu' available.");
    });
}
#endif

} // namespace
