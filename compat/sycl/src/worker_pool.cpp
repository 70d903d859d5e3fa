// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the persistent pool of host
// threads that runs kernels. Threads are created once; a launch publishes its
// chunks, wakes the pool and takes chunks itself, so a small launch finishes on
// the calling thread before a sleeping worker would even have woken, and a
// pool without workers (a forked child has none) still runs every launch.
#include <sycl/detail/worker_pool.hpp>
#include <sycl/exception.hpp>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace sycl::detail {

namespace {

constexpr std::size_t max_threads = 1024;
// Chunks per thread: enough for uneven chunk costs to even out.
constexpr std::size_t chunks_per_thread = 4;

// The CPUs this process may run on: under taskset or a container's CPU set
// that is fewer than the machine has, and more threads would only take turns.
std::size_t usable_cpu_count()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&allowed)));
    }
    // A mask wider than cpu_set_t: the machine has more than 1024 CPUs.
    return std::max(1u, std::thread::hardware_concurrency());
}

// SYCL_STANDIN_THREADS overrides the default of one thread per usable CPU.
std::size_t configured_thread_count()
{
    const char* value = std::getenv("SYCL_STANDIN_THREADS");
    if (value == nullptr || *value == '\0') {
        return std::min(max_threads, usable_cpu_count());
    }
    const std::string_view text{value};
    std::size_t threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error != std::errc{} || end != text.data() + text.size() || threads == 0 || threads > max_threads) {
        throw exception{make_error_code(errc::runtime), "SYCL_STANDIN_THREADS must be a whole number from 1 to " +
                                                            std::to_string(max_threads) + ", not '" +
                                                            std::string{text} + "'"};
    }
    return threads;
}

// How the pool starts its threads; set_thread_starter replaces it before the pool starts.
thread_starter& configured_starter()
{
    static thread_starter starter = [](std::function<void()> body) { std::thread{std::move(body)}.detach(); };
    return starter;
}

class worker_pool {
public:
    worker_pool() = default;
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Starts up to `wanted` workers and returns how many started. The pool is
    // complete before the first one starts and outlives them all (see pool()).
    std::size_t start(std::size_t wanted, const thread_starter& start_thread)
    {
        for (; worker_count_ < wanted; ++worker_count_) {
            try {
                start_thread([this] { work_loop(); });
            } catch (const std::system_error& refused) {
                if (worker_count_ == 0) {
                    throw exception{make_error_code(errc::runtime),
                                    "the SYCL stand-in could not start a worker thread (" +
                                        std::string{refused.what()} +
                                        "); SYCL_STANDIN_THREADS=1 runs kernels on the calling thread alone"};
                }
                break;
            }
        }
        return worker_count_;
    }

    std::exception_ptr run(std::size_t count, std::size_t chunk_size, chunk_function fn, const void* work)
    {
        const std::scoped_lock one_launch_at_a_time{launch_mutex_};
        fn_ = fn;
        work_ = work;
        count_ = count;
        chunk_size_ = chunk_size;
        chunk_count_ = static_cast<std::uint32_t>((count + chunk_size - 1) / chunk_size);
        chunks_done_.store(0, std::memory_order_relaxed);
        unclaimed_.store(chunk_count_, std::memory_order_release);
        launches_.fetch_add(1, std::memory_order_release);
        launches_.notify_one();

        run_unclaimed_chunks();
        wait_for_chunks();

        return std::exchange(first_error_, nullptr);
    }

private:
    // Sleeps between launches rather than polling, so that an idle device
    // leaves its cores to the rest of the program.
    [[noreturn]] void work_loop()
    {
        // Names the workers in top, ps and /proc, where their processor time shows.
        pthread_setname_np(pthread_self(), "sycl-standin");
        std::uint32_t seen = launches_.load(std::memory_order_acquire);
        for (;;) {
            launches_.wait(seen, std::memory_order_acquire);
            seen = launches_.load(std::memory_order_acquire);
            // Each worker woken for a launch wakes two more while chunks are
            // left for them: the launching thread pays for one wake-up, the
            // pool is awake after a few rounds, and no worker is woken for a
            // launch too small to need it.
            const std::uint32_t unclaimed = unclaimed_.load(std::memory_order_relaxed);
            for (std::uint32_t woken = 0; woken < 2 && woken + 1 < unclaimed; ++woken) {
                launches_.notify_one();
            }
            run_unclaimed_chunks();
        }
    }

    // Chunks are claimed from the top down; a successful claim guarantees the
    // launch is still in progress, so its description may be read.
    void run_unclaimed_chunks()
    {
        std::uint32_t unclaimed = unclaimed_.load(std::memory_order_acquire);
        while (unclaimed != 0) {
            if (!unclaimed_.compare_exchange_weak(unclaimed, unclaimed - 1, std::memory_order_acq_rel,
                                                  std::memory_order_acquire)) {
                continue;
            }
            const std::uint32_t total = chunk_count_;
            const std::size_t begin = (unclaimed - 1) * chunk_size_;
            const std::size_t end = std::min(begin + chunk_size_, count_);
            try {
                fn_(work_, begin, end);
            } catch (...) {
                const std::scoped_lock lock{error_mutex_};
                if (!first_error_) {
                    first_error_ = std::current_exception();
                }
            }
            // Once this chunk counts as done the launch may end, so nothing of it is read afterwards.
            if (chunks_done_.fetch_add(1, std::memory_order_acq_rel) + 1 == total) {
                chunks_done_.notify_all();
            }
            unclaimed = unclaimed_.load(std::memory_order_acquire);
        }
    }

    // Only chunks already taken by workers are left, so the wait is at most one chunk long.
    void wait_for_chunks()
    {
        std::uint32_t done = chunks_done_.load(std::memory_order_acquire);
        while (done != chunk_count_) {
            chunks_done_.wait(done, std::memory_order_acquire);
            done = chunks_done_.load(std::memory_order_acquire);
        }
    }

    std::mutex launch_mutex_;

    // The launch in progress, written before unclaimed_ is published.
    chunk_function fn_ = nullptr;
    const void* work_ = nullptr;
    std::size_t count_ = 0;
    std::size_t chunk_size_ = 1;
    std::uint32_t chunk_count_ = 0;

    std::atomic<std::uint32_t> unclaimed_{0};
    std::atomic<std::uint32_t> chunks_done_{0};
    std::atomic<std::uint32_t> launches_{0};

    std::mutex error_mutex_;
    std::exception_ptr first_error_;

    // Written only while the pool starts, before any launch.
    std::size_t worker_count_ = 0;
};

// Made on first use and never freed, so no worker can outlive it: its workers
// end with the process. Joining them at exit would crash a forked child, which
// has the pool but not its threads, and a queue destroyed late would find no pool.
worker_pool& pool()
{
    static worker_pool& instance = *new worker_pool;
    return instance;
}

std::exception_ptr run_inline(std::size_t count, chunk_function fn, const void* work)
{
    try {
        fn(work, 0, count);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

std::size_t start_workers()
{
    // An initialisation that throws started no thread, and is tried again on the next call.
    static const std::size_t threads = 1 + pool().start(configured_thread_count() - 1, configured_starter());
    return threads;
}

void set_thread_starter(thread_starter starter) { configured_starter() = std::move(starter); }

std::exception_ptr run_parallel(std::size_t count, std::size_t grain, chunk_function fn, const void* work)
{
    if (count == 0) {
        return nullptr;
    }
    const std::size_t threads = start_workers();
    if (count <= grain || threads == 1) {
        return run_inline(count, fn, work);
    }
    const std::size_t per_thread = (count + threads * chunks_per_thread - 1) / (threads * chunks_per_thread);
    return pool().run(count, std::max(grain, per_thread), fn, work);
}

} // namespace sycl::detail
