// Tests of the SYCL stand-in: the behaviour the simulation relies on from a
// SYCL 2020 runtime, checked on the emulated GPU.
#include <sycl/sycl.hpp>

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// In-order queues let the tests chain copies and kernels without events: a command starts only
// after the ones submitted before it are done. A custom async handler is not set here, so the
// default one applies.
sycl::queue makeQueue() { return sycl::queue{sycl::gpu_selector_v, sycl::property::queue::in_order{}}; }

// A USM allocation released with the queue it came from.
struct UsmDeleter {
    // Not owned. The queue object must outlive the allocation, so it has to be declared before any
    // UsmPtr made from it.
    sycl::queue* queue;
    // Does not wait for pending commands, so a test waits on the queue before a block that
    // commands still use goes out of scope.
    void operator()(void* p) const { sycl::free(p, *queue); }
};
template <typename T>
using UsmPtr = std::unique_ptr<T[], UsmDeleter>;

// Allocates count elements, not bytes. The memory is not initialised, so a test that counts in it
// copies zeros in first.
template <typename T>
UsmPtr<T> shared(sycl::queue& q, std::size_t count)
{
    UsmPtr<T> p{sycl::malloc_shared<T>(count, q), UsmDeleter{&q}};
    // Turns a null allocation into an exception so that tests can use the pointer unchecked. A
    // unique_ptr does not call its deleter on null, so nothing is freed on this path.
    if (!p) {
        throw std::bad_alloc{};
    }
    return p;
}

// Same contract as shared(), but the tests reach this memory only through kernels and copy(),
// never by dereferencing it on the host.
template <typename T>
UsmPtr<T> deviceOnly(sycl::queue& q, std::size_t count)
{
    UsmPtr<T> p{sycl::malloc_device<T>(count, q), UsmDeleter{&q}};
    if (!p) {
        throw std::bad_alloc{};
    }
    return p;
}

// Only submits the copy. Both src and dest must stay alive and unchanged by the host until the
// queue has been waited on.
void copy(sycl::queue& q, void* dest, const void* src, std::size_t bytes)
{
    q.submit([&](sycl::handler& h) { h.memcpy(dest, src, bytes); });
}

// Runs check in a fresh run of this test program with the given environment,
// where a null value unsets the variable (the device list and the pool are
// fixed at their first use in a process). check returns a description of what
// went wrong, or an empty string.
template <typename Check>
void expectInFreshProcess(const std::vector<std::pair<const char*, const char*>>& environment, Check check)
{
    // The threadsafe style starts the test program again and runs the current test up to this
    // death test. Whatever a test does before calling this function therefore also happens in the
    // child, before the environment is changed, so a caller must not touch SYCL first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status carries the verdict, 0 for an empty description and 1 otherwise, and the
    // text goes to stderr, where GoogleTest shows it on a mismatch. _Exit ends the child without
    // running static destructors or atexit handlers.
    EXPECT_EXIT(
        {
            for (const auto& [name, value] : environment) {
                // Unsetting matters because the child would otherwise inherit a value set by
                // whoever started the tests.
                if (value == nullptr) {
                    unsetenv(name);
                } else {
                    setenv(name, value, 1);
                }
            }
            const std::string failure = check();
            std::fputs(failure.c_str(), stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Expects constructing a queue with selector to throw errc::runtime with the given message.
template <typename Selector>
std::string expectNoDevice(const Selector& selector, const std::string& message)
{
    // Reports through the return value instead of an EXPECT macro because it also runs inside the
    // child of expectInFreshProcess, which passes on only a string. Several results can be joined
    // with +, and the sum is empty only if all of them passed.
    try {
        sycl::queue q{selector, sycl::property::queue::in_order{}};
    } catch (const sycl::exception& e) {
        // The message is matched as a substring, so callers may give just a telling part of it.
        // Exceptions of other types are not caught here.
        if (e.code() != sycl::errc::runtime || std::string{e.what()}.find(message) == std::string::npos) {
            return "wrong error: " + e.code().message() + ": " + e.what() + "\n";
        }
        return "";
    }
    return "a queue was made although no device should match\n";
}

// Runs a kernel over an odd-sized range, larger than any chunking, and says
// which index did not run exactly once, if any.
std::string everyIndexRunsOnce(sycl::queue& q)
{
    constexpr std::size_t count = 2'000'003;
    auto visits = shared<std::uint32_t>(q, count);
    std::uint32_t* const v = visits.get();
    // Must live until the wait below, since copy() returns before the bytes have necessarily been
    // read.
    const std::vector<std::uint32_t> zeros(count, 0);
    copy(q, v, zeros.data(), count * sizeof(std::uint32_t));
    // The increment is atomic so that two threads running the same index both count. With a plain
    // increment one of them could be lost and the index would wrongly show 1.
    q.submit([&](sycl::handler& h) {
        h.parallel_for(sycl::range<1>(count),
                       [=](sycl::id<1> i) { std::atomic_ref<std::uint32_t>{v[i]}.fetch_add(1); });
    });
    q.wait();
    std::vector<std::uint32_t> result(count);
    copy(q, result.data(), v, count * sizeof(std::uint32_t));
    q.wait();
    // Stops at the first bad index: a count of 0 means it was skipped, 2 or more that it was
    // repeated.
    for (std::size_t i = 0; i < count; ++i) {
        if (result[i] != 1) {
            return "index " + std::to_string(i) + " ran " + std::to_string(result[i]) + " times\n";
        }
    }
    return "";
}

// Says what is wrong if the queue's device does not run on that many host threads.
std::string expectThreads(const sycl::queue& q, std::size_t threads)
{
    // The thread count is read out of the device name: for 3 threads the name must contain "on 3
    // host threads". The leading "on " keeps 3 from matching a name that says 13.
    const std::string name = q.get_device().get_info<sycl::info::device::name>();
    const std::string expected = "on " + std::to_string(threads) + " host threads";
    return name.find(expected) != std::string::npos ? std::string{} : "device name: " + name + "\n";
}

TEST(StandinSyclDevice, TheEmulatedGpuIsChosenByGpuAndDefaultSelectorsOnly)
{
    const sycl::queue gpu = makeQueue();
    const sycl::device dev = gpu.get_device();
    EXPECT_TRUE(dev.is_gpu());
    EXPECT_FALSE(dev.is_cpu());
    EXPECT_EQ(dev.get_info<sycl::info::device::device_type>(), sycl::info::device_type::gpu);
    EXPECT_NE(dev.get_info<sycl::info::device::name>().find("emulated GPU"), std::string::npos);
    // The list must hold exactly this one device, which also shows that separately obtained device
    // objects compare equal.
    EXPECT_EQ(sycl::device::get_devices(), std::vector<sycl::device>{dev});

    EXPECT_EQ(sycl::queue{sycl::default_selector_v}.get_device(), dev);
    EXPECT_EQ(sycl::queue{}.get_device(), dev);
    EXPECT_EQ(sycl::queue{dev}.get_device(), dev);
    // A score of 0 is enough to be chosen; only a negative score, as in the last check of this
    // test, rejects a device.
    EXPECT_EQ(sycl::queue{[](const sycl::device&) { return 0; }}.get_device(), dev);

    // The CPU selector names the type it wanted in its error, while a custom selector can only
    // give the general message.
    EXPECT_EQ(expectNoDevice(sycl::cpu_selector_v, "No device of requested type 'info::device_type::cpu' available."),
              "");
    EXPECT_EQ(expectNoDevice([](const sycl::device&) { return -1; }, "No device of requested type available."), "");
}

TEST(StandinSyclDevice, InOrderIsAPropertyOfTheQueue)
{
    const sycl::queue ordered = makeQueue();
    EXPECT_TRUE(ordered.is_in_order());
    EXPECT_TRUE(ordered.has_property<sycl::property::queue::in_order>());
    // Without the property the queue must report out-of-order through both queries, so neither can
    // be hard-wired to true.
    const sycl::queue plain{sycl::gpu_selector_v};
    EXPECT_FALSE(plain.is_in_order());
    EXPECT_FALSE(plain.has_property<sycl::property::queue::in_order>());
}

TEST(StandinSyclDevice, AHiddenDeviceLeavesNoDeviceForAnySelector)
{
    expectInFreshProcess({{"SYCL_STANDIN_HIDE_DEVICE", "1"}}, [] {
        if (!sycl::device::get_devices().empty()) {
            return std::string{"the device is still listed\n"};
        }
        return expectNoDevice(sycl::gpu_selector_v, "No device of requested type 'info::device_type::gpu' available.") +
               expectNoDevice(sycl::default_selector_v, "No device of requested type available.") +
               expectNoDevice([](const sycl::device&) { return 0; }, "No device of requested type available.");
    });
    // It is the value that hides the device, not the mere presence of the variable.
    expectInFreshProcess({{"SYCL_STANDIN_HIDE_DEVICE", "0"}}, [] {
        return sycl::device::get_devices().size() == 1 ? std::string{} : std::string{"\"0\" hid the device\n"};
    });
}

TEST(StandinSyclDevice, ThreadCountComesFromTheEnvironment)
{
    expectInFreshProcess({{"SYCL_STANDIN_THREADS", "3"}}, [] { return expectThreads(makeQueue(), 3); });
    // Zero, negative, not a number, trailing text and too large: each must fail at queue
    // construction instead of being clamped or cut down to its leading digits.
    for (const char* bad : {"0", "-2", "many", "4x", "100000"}) {
        expectInFreshProcess({{"SYCL_STANDIN_THREADS", bad}}, [] {
            return expectNoDevice(sycl::gpu_selector_v, "SYCL_STANDIN_THREADS must be a whole number");
        });
    }
}

// Without SYCL_STANDIN_THREADS the pool has one thread per CPU the process may
// run on, which under taskset is fewer than the machine has.
TEST(StandinSyclDevice, ThreadCountFollowsTheCpusTheProcessMayRunOn)
{
    struct Case {
        const char* threads;
        std::size_t expected; // 0: as many as the CPUs left to the process
    };
    // The first case counts CPUs. The second shows that the variable wins over the CPU mask: 5
    // threads although at most two CPUs are left.
    for (const Case c : {Case{nullptr, 0}, Case{"5", 5}}) {
        // The CPU mask is narrowed inside the child, so the test program keeps its own, and before
        // makeQueue(), because the pool's size is fixed at its first use.
        expectInFreshProcess({{"SYCL_STANDIN_THREADS", c.threads}}, [c] {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
                return std::string{"sched_getaffinity failed\n"};
            }
            // Keeps the first two allowed CPUs, or the one there is.
            cpu_set_t fewer;
            CPU_ZERO(&fewer);
            int kept = 0;
            // With CPUs 2, 3, 6 and 7 allowed this keeps 2 and 3 and ends with kept at 2; with
            // only CPU 5 allowed, kept is 1.
            for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &fewer);
                    ++kept;
                }
            }
            if (sched_setaffinity(0, sizeof fewer, &fewer) != 0) {
                return std::string{"sched_setaffinity failed\n"};
            }
            return expectThreads(makeQueue(), c.expected == 0 ? static_cast<std::size_t>(kept) : c.expected);
        });
    }
}

// A thread starter that gives the pool at most `budget` threads and then
// refuses, as the system does under a process limit.
struct ThreadBudget {
    // Can be raised after construction to let a later attempt succeed; the starter reads it afresh
    // on each call.
    std::atomic<int> budget;
    std::atomic<int> started{0};

    // The starter keeps a pointer to this object, so the object must outlive the pool's use of it,
    // which is why the tests make it static. It must also exist before the first queue, or the
    // pool would start its threads without it.
    explicit ThreadBudget(int threads) : budget(threads)
    {
        sycl::detail::set_thread_starter([this](std::function<void()> body) {
            if (started.load() >= budget.load()) {
                // The same error code std::thread itself throws when the system cannot start
                // another thread.
                throw std::system_error{std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "thread budget spent"};
            }
            std::thread{std::move(body)}.detach();
            // Counted only after the thread has started, so neither a refusal nor a failing
            // std::thread constructor is included.
            ++started;
        });
    }

    std::string expectStarted(int threads) const
    {
        return started == threads ? std::string{}
                                  : std::to_string(started) + " threads started, not " + std::to_string(threads) + "\n";
    }
};

// When the system refuses threads partway, the pool runs with those it has,
// and later queues start no more.
TEST(StandinSyclDevice, APoolRefusedSomeThreadsRunsWithThoseItHas)
{
    struct Case {
        const char* threads;
        int budget;
    };
    // The device name counts one thread more than the workers started: a budget of 7 gives 8
    // threads and 1 gives 2. A request for 1 thread needs no worker, so a budget of 0 is no error
    // there.
    for (const Case c : {Case{"32", 7}, Case{"32", 1}, Case{"1", 0}}) {
        expectInFreshProcess({{"SYCL_STANDIN_THREADS", c.threads}}, [c] {
            static ThreadBudget threads{c.budget};
            sycl::queue q = makeQueue();
            const std::string first = expectThreads(q, static_cast<std::size_t>(c.budget) + 1) + everyIndexRunsOnce(q);
            // Made after the pool has settled for fewer threads than requested. It must still run
            // a full kernel, and the count of started threads is checked only after that.
            sycl::queue again = makeQueue();
            return first + everyIndexRunsOnce(again) + threads.expectStarted(c.budget);
        });
    }
}

// A pool that gets no worker at all is an error of device selection; it starts
// nothing, so a later try that gets threads leaves no stray ones behind.
TEST(StandinSyclDevice, APoolRefusedEveryThreadIsAnErrorAndIsTriedAgain)
{
    expectInFreshProcess({{"SYCL_STANDIN_THREADS", "32"}}, [] {
        static ThreadBudget threads{0};
        // Two attempts in a row must fail alike. Between them they check two parts of the message:
        // what went wrong and the setting that avoids it.
        std::string failure = expectNoDevice(sycl::gpu_selector_v, "could not start a worker thread") +
                              expectNoDevice(sycl::default_selector_v, "SYCL_STANDIN_THREADS=1");
        // The retry happens in the same process, so the earlier failure must not have been
        // remembered. Three workers then make 4 threads, and exactly 3 starts in total show that
        // the failed attempts left none.
        threads.budget = 3;
        sycl::queue q = makeQueue();
        return failure + expectThreads(q, 4) + everyIndexRunsOnce(q) + threads.expectStarted(3);
    });
}

TEST(StandinSyclKernel, EveryIndexRunsExactlyOnce)
{
    // One thread runs the whole range without workers; four split it over the pool.
    for (const char* threads : {"1", "4"}) {
        expectInFreshProcess({{"SYCL_STANDIN_THREADS", threads}}, [] {
            sycl::queue q = makeQueue();
            return everyIndexRunsOnce(q);
        });
    }
}

// Launches back to back, each split over workers that sleep between them:
// every launch covers its whole range, however soon the next one comes.
TEST(StandinSyclKernel, ManyLaunchesInARowEachCoverTheirRange)
{
    expectInFreshProcess({{"SYCL_STANDIN_THREADS", "4"}}, [] {
        sycl::queue q = makeQueue();
        constexpr std::size_t largest = 40'000;
        auto visits = shared<std::uint32_t>(q, largest);
        std::uint32_t* const v = visits.get();
        const std::vector<std::uint32_t> zeros(largest, 0);
        copy(q, v, zeros.data(), largest * sizeof(std::uint32_t));
        for (std::size_t launch = 0; launch < 2'000; ++launch) {
            // Gives scattered sizes from 1 to 40,000: launch 0 covers 1 index, launch 1 covers
            // 7,920, launch 5 covers 39,596 and launch 6 wraps round to 7,515. Small and large
            // launches thus follow each other closely.
            const std::size_t count = 1 + launch * 7'919 % largest;
            // The increment is deliberately plain: within a launch each index belongs to one
            // thread, and the in-order queue keeps launches apart. Overlapping launches could lose
            // counts, which the check below would show.
            q.submit([&](sycl::handler& h) { h.parallel_for(sycl::range<1>(count), [=](sycl::id<1> i) { ++v[i]; }); });
        }
        q.wait();
        std::vector<std::uint32_t> result(largest);
        copy(q, result.data(), v, largest * sizeof(std::uint32_t));
        q.wait();
        for (std::size_t i = 0; i < largest; ++i) {
            std::uint32_t expected = 0;
            // Replays the size formula and counts the launches whose range reached index i. Index
            // 0 lies in every range, so it expects 2,000.
            for (std::size_t launch = 0; launch < 2'000; ++launch) {
                expected += i < 1 + launch * 7'919 % largest ? 1 : 0;
            }
            if (result[i] != expected) {
                return "index " + std::to_string(i) + " ran " + std::to_string(result[i]) + " times, not " +
                       std::to_string(expected) + "\n";
            }
        }
        return std::string{};
    });
}

// A forked child (as in a death test) has the pool but none of its threads.
TEST(StandinSyclKernel, AForkedChildRunsKernelsAndExitsNormally)
{
    // The fast style forks without starting the program again, so the child inherits the queue
    // made below but only the thread that called fork.
    GTEST_FLAG_SET(death_test_style, "fast");
    sycl::queue q = makeQueue();
    // Uses std::exit, not _Exit, so that static destructors and atexit handlers run in the child
    // too and must not hang on the missing threads. std::exit does not unwind the stack, so the
    // allocation is not released by its deleter.
    EXPECT_EXIT(
        {
            constexpr std::size_t count = 100'000;
            auto values = shared<int>(q, count);
            int* const v = values.get();
            q.submit([&](sycl::handler& h) {
                h.parallel_for(sycl::range<1>(count), [=](sycl::id<1> i) { v[i] = static_cast<int>(i); });
            });
            std::vector<int> result(count);
            copy(q, result.data(), v, count * sizeof(int));
            q.wait();
            std::exit(result[count - 1] == static_cast<int>(count - 1) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(StandinSyclKernel, KernelsMayTakeItemIdOrIndex)
{
    constexpr std::size_t count = 100'001;
    sycl::queue q = makeQueue();
    auto fromItem = shared<std::size_t>(q, count);
    auto fromIndex = shared<std::size_t>(q, count);
    std::size_t* const a = fromItem.get();
    std::size_t* const b = fromIndex.get();
    q.submit([&](sycl::handler& h) {
        // The item serves both as an index and as the source of the range: index 0 stores 100,001
        // and the last index stores 1.
        h.parallel_for(sycl::range<1>(count), [=](sycl::item<1> it) { a[it] = it.get_range(0) - it.get_id(0); });
    });
    q.submit([&](sycl::handler& h) { h.parallel_for(sycl::range<1>(count), [=](std::size_t i) { b[i] = 2 * i; }); });
    q.wait();
    std::vector<std::size_t> itemResult(count);
    std::vector<std::size_t> indexResult(count);
    copy(q, itemResult.data(), a, count * sizeof(std::size_t));
    copy(q, indexResult.data(), b, count * sizeof(std::size_t));
    q.wait();
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(itemResult[i], count - i) << "index " << i;
        ASSERT_EQ(indexResult[i], 2 * i) << "index " << i;
    }
}

// Without waits in between, each command sees everything the ones before it wrote.
TEST(StandinSyclKernel, CommandsRunInSubmissionOrder)
{
    constexpr std::size_t count = 1'000'000;
    sycl::queue q = makeQueue();
    std::vector<float> host(count);
    std::iota(host.begin(), host.end(), 0.0f);
    auto first = deviceOnly<float>(q, count);
    auto second = deviceOnly<float>(q, count);
    float* const a = first.get();
    float* const b = second.get();
    copy(q, a, host.data(), count * sizeof(float));
    q.submit([&](sycl::handler& h) { h.parallel_for(sycl::range<1>(count), [=](sycl::id<1> i) { a[i] += 1.0f; }); });
    q.submit([&](sycl::handler& h) {
        // Reads the array backwards, so the first results depend on the last elements of the
        // kernel before. Starting early would pick up values not yet incremented.
        h.parallel_for(sycl::range<1>(count), [=](sycl::id<1> i) { b[i] = a[count - 1 - i] * 2.0f; });
    });
    std::vector<float> result(count);
    copy(q, result.data(), b, count * sizeof(float));
    q.wait();
    for (std::size_t i = 0; i < count; ++i) {
        // a[j] holds j + 1, so b[i] is (count - i) * 2: 2,000,000 at index 0 and 2 at the last.
        // These are whole numbers below 2^24, which float holds exactly, so comparing for equality
        // is sound.
        ASSERT_EQ(result[i], static_cast<float>(count - i) * 2.0f) << "index " << i;
    }
}

TEST(StandinSyclKernel, AnEmptyRangeRunsNothing)
{
    sycl::queue q = makeQueue();
    auto ran = shared<int>(q, 1);
    int* const flag = ran.get();
    const int zero = 0;
    copy(q, flag, &zero, sizeof zero);
    q.submit([&](sycl::handler& h) { h.parallel_for(sycl::range<1>(0), [=](sycl::id<1>) { *flag = 1; }); }).wait();
    // Three outcomes stay apart: 0 if the kernel did not run, 1 if it did, and -1 if the copy back
    // never happened.
    int result = -1;
    copy(q, &result, flag, sizeof result);
    q.wait();
    EXPECT_EQ(result, 0);
}

TEST(StandinSyclMemory, CopiesRoundTripThroughDeviceAndSharedMemory)
{
    constexpr std::size_t bytes = 8'000'000;
    sycl::queue q = makeQueue();
    std::vector<unsigned char> source(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The i * 7 part repeats every 256 bytes, and i / 251 shifts it so that displaced blocks
        // do not look alike: byte 0 is 0, but byte 256 is 1792 + 1, which is 1 after the cast.
        source[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    auto onDevice = deviceOnly<unsigned char>(q, bytes);
    auto onShared = shared<unsigned char>(q, bytes);
    std::vector<unsigned char> back(bytes, 0);
    // Three copies chained from host to device to shared memory and back with a single wait, so
    // each relies on the one before being finished.
    copy(q, onDevice.get(), source.data(), bytes);
    copy(q, onShared.get(), onDevice.get(), bytes);
    copy(q, back.data(), onShared.get(), bytes);
    q.wait();
    EXPECT_TRUE(back == source);

    // Copies of zero bytes must be accepted, even with null pointers, and must leave the
    // destination as it was.
    copy(q, back.data(), onDevice.get(), 0);
    copy(q, nullptr, nullptr, 0);
    std::vector<unsigned char> untouched(16, 42);
    copy(q, untouched.data(), onDevice.get(), 0);
    q.wait();
    EXPECT_EQ(untouched, std::vector<unsigned char>(16, 42));
}

TEST(StandinSyclMemory, AllocationsAreUsableAndImpossibleOnesAreNull)
{
    sycl::queue q = makeQueue();
    float* const floats = sycl::malloc_shared<float>(1000, q, sycl::property_list{});
    ASSERT_NE(floats, nullptr);
    // The host writes shared memory directly, without a copy. The sum 0 + 1 + ... + 999 is
    // 499,500, and every partial sum is exact in float.
    for (int i = 0; i < 1000; ++i) {
        floats[i] = static_cast<float>(i);
    }
    EXPECT_EQ(std::accumulate(floats, floats + 1000, 0.0f), 499500.0f);
    sycl::free(floats, q);

    void* const bytes = sycl::malloc_device(4096, q);
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
    sycl::free(bytes, q);

    // A freed block may come back, but never to two live allocations at once.
    void* const again = sycl::malloc_device(4096, q);
    void* const other = sycl::malloc_shared(4096, q);
    EXPECT_NE(again, other);
    sycl::free(again, q);
    sycl::free(other, q);
    // Whether a zero-sized request gives null or a real pointer is left open; free must accept the
    // result either way, and a plain null as well.
    sycl::free(sycl::malloc_device<float>(0, q), q);
    sycl::free(nullptr, q);

    // Multiplying this count by the size of a float overflows std::size_t, so the size calculation
    // has to notice it. The 2^62 byte requests below do not overflow but are far too large to
    // satisfy. Both must give null, not an exception.
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(sycl::malloc_shared<float>(huge, q), nullptr);
    EXPECT_EQ(sycl::malloc_device<float>(huge, q), nullptr);
    EXPECT_EQ(sycl::malloc_shared(std::size_t{1} << 62, q), nullptr);
    EXPECT_EQ(sycl::malloc_device(std::size_t{1} << 62, q), nullptr);
}

TEST(StandinSyclErrors, ErrcValuesAndTheExceptionType)
{
    const std::vector<std::pair<sycl::errc, int>> codes = {
        {sycl::errc::success, 0},
        {sycl::errc::runtime, 1},
        {sycl::errc::kernel, 2},
        {sycl::errc::accessor, 3},
        {sycl::errc::nd_range, 4},
        {sycl::errc::event, 5},
        {sycl::errc::kernel_argument, 6},
        {sycl::errc::build, 7},
        {sycl::errc::invalid, 8},
        {sycl::errc::memory_allocation, 9},
        {sycl::errc::platform, 10},
        {sycl::errc::profiling, 11},
        {sycl::errc::feature_not_supported, 12},
        {sycl::errc::kernel_not_supported, 13},
        {sycl::errc::backend_mismatch, 14},
    };
    for (const auto& [code, value] : codes) {
        const std::error_code ec = sycl::make_error_code(code);
        EXPECT_EQ(ec.value(), value);
        // Compares addresses because std::error_category objects are equal only if they are the
        // same object.
        EXPECT_EQ(&ec.category(), &sycl::sycl_category());
        EXPECT_FALSE(ec.message().empty());
    }
    // This trait is what allows an errc to convert to std::error_code, and so to be compared
    // directly with e.code().
    static_assert(std::is_error_code_enum_v<sycl::errc>);
    EXPECT_STREQ(sycl::sycl_category().name(), "sycl");

    try {
        // Caught as std::exception to show that handlers for the standard base class see SYCL
        // errors, then cast back to reach the code and category.
        throw sycl::exception{sycl::make_error_code(sycl::errc::memory_allocation), "out of device memory"};
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const sycl::exception*>(&e);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), sycl::errc::memory_allocation);
        EXPECT_STREQ(error->category().name(), "sycl");
        EXPECT_NE(std::string{e.what()}.find("out of device memory"), std::string::npos);
    }
    // An exception made from a code alone must still describe itself.
    EXPECT_STRNE(sycl::exception{sycl::errc::kernel}.what(), "");
    // The value 8 with the SYCL category must be the same error as errc::invalid, and the given
    // text must come back unchanged.
    const sycl::exception fromValue{8, sycl::sycl_category(), std::string{"bad"}};
    EXPECT_EQ(fromValue.code(), sycl::errc::invalid);
    EXPECT_STREQ(fromValue.what(), "bad");
}

TEST(StandinSyclErrors, ASecondCommandInOneGroupIsRejectedBeforeAnythingRuns)
{
    sycl::queue q = makeQueue();
    int dest = 0;
    const int src = 5;
    try {
        q.submit([&](sycl::handler& h) {
            h.memcpy(&dest, &src, sizeof src);
            h.parallel_for(sycl::range<1>(1), [](sycl::id<1>) {});
        });
        FAIL() << "two commands in one group were accepted";
    } catch (const sycl::exception& e) {
        EXPECT_EQ(e.code(), sycl::errc::invalid);
    }
    // Lets anything that was queued after all finish first, so that dest still being 0 shows the
    // memcpy was dropped together with the kernel.
    q.wait();
    EXPECT_EQ(dest, 0);
}

// A kernel that throws for one index, both on the calling thread and split over the pool.
TEST(StandinSyclErrors, KernelExceptionsReachTheAsyncHandlerOnce)
{
    for (const std::size_t count : {std::size_t{10}, std::size_t{1'000'000}}) {
        // Lives outside the inner block because the handler still writes to it while the queue is
        // being destroyed.
        std::vector<std::string> delivered;
        {
            sycl::queue q{sycl::gpu_selector_v,
                          [&](sycl::exception_list errors) {
                              for (const std::exception_ptr& error : errors) {
                                  try {
                                      std::rethrow_exception(error);
                                  } catch (const std::exception& e) {
                                      delivered.emplace_back(e.what());
                                  }
                              }
                          },
                          sycl::property::queue::in_order{}};
            const auto fail = [&] {
                q.submit([&](sycl::handler& h) {
                    h.parallel_for(sycl::range<1>(count), [=](sycl::id<1> i) {
                        // Exactly one index throws, 5 of 10 or 500,000 of 1,000,000, so exactly
                        // one error is expected per launch.
                        if (i == count / 2) {
                            throw std::runtime_error{"kernel failed"};
                        }
                    });
                });
            };
            fail();
            q.wait();
            EXPECT_TRUE(delivered.empty()) << "wait delivered asynchronous errors";
            // Copies of a queue share one state: the copy delivers the error of a kernel submitted
            // through q, and afterwards q has nothing left to deliver.
            sycl::queue sameQueue = q;
            sameQueue.wait_and_throw();
            EXPECT_EQ(delivered, std::vector<std::string>{"kernel failed"});
            q.wait_and_throw();
            EXPECT_EQ(delivered.size(), 1u) << "an error was delivered twice";

            // Leaves a second error undelivered and clears the first from the list. The one entry
            // found after the block can then only come from the queues' destruction.
            fail();
            delivered.clear();
        }
        EXPECT_EQ(delivered, std::vector<std::string>{"kernel failed"}) << "the queue's end dropped an error";
    }
}

TEST(StandinSyclErrors, TheDefaultAsyncHandlerReportsAndTerminates)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The regular expression is matched against the child's stderr, so the report must list the
    // kernel's own message as well as end the process.
    EXPECT_DEATH(
        {
            sycl::queue q = makeQueue();
            q.submit([&](sycl::handler& h) {
                h.parallel_for(sycl::range<1>(1), [](sycl::id<1>) { throw std::runtime_error{"boom"}; });
            });
            q.wait_and_throw();
        },
        "Default async_handler caught exceptions:\n\tboom\n");
}

TEST(StandinSyclMath, BuiltinsMatchTheHostLibrary)
{
    // Includes values whose squares leave float's range: those of 1e-30 underflow and those of
    // 3e38 overflow. For the latter the float result, about 4.2e38, is itself too large and
    // becomes infinity, while the double overload stays finite.
    const std::vector<std::pair<float, float>> cases = {
        {3.0f, 4.0f}, {-1e-30f, 1e-30f}, {3e38f, 3e38f}, {0.0f, -0.0f}, {-7.25f, 0.5f}};
    for (const auto& [x, y] : cases) {
        EXPECT_EQ(sycl::fabs(x), std::fabs(x));
        EXPECT_EQ(sycl::hypot(x, y), std::hypot(x, y));
        EXPECT_EQ(sycl::hypot(static_cast<double>(x), static_cast<double>(y)),
                  std::hypot(static_cast<double>(x), static_cast<double>(y)));
    }
    // Float arguments must select a float overload; promotion to double would change the type and
    // could change the result.
    static_assert(std::is_same_v<decltype(sycl::hypot(1.0f, 1.0f)), float>);
    EXPECT_EQ(sycl::hypot(3e38f, 3e38f), std::hypot(3e38f, 3e38f));
}

} // namespace
