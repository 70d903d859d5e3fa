// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the entry point into the pool
// of host threads that plays the emulated GPU.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace sycl::detail {

// Runs work over the items [begin, end) of one launch.
using chunk_function = void (*)(const void* work, std::size_t begin, std::size_t end);

// Runs fn over [0, count) split into contiguous chunks of at least grain items,
// spread over the pool and the calling thread; returns once every chunk has run.
// A range no larger than grain runs on the calling thread alone. Returns the
// first exception a chunk threw, or null.
std::exception_ptr run_parallel(std::size_t count, std::size_t grain, chunk_function fn, const void* work);

// Starts the pool's threads unless they run already, and returns how many host
// threads a launch may use, the calling thread included: one per CPU this
// process may run on, or SYCL_STANDIN_THREADS. When the system refuses a thread
// the pool keeps those it has. Throws errc::runtime for a malformed
// SYCL_STANDIN_THREADS, or when workers were wanted and not one could start;
// the next call then tries again.
std::size_t start_workers();

// Starts one detached thread running body, or throws std::system_error when the
// system has no thread to give, as std::thread does.
using thread_starter = std::function<void(std::function<void()> body)>;

// Replaces how the pool starts its threads, so that a test can make thread
// creation fail. Call it before the first queue or device list, from one thread.
void set_thread_starter(thread_starter starter);

} // namespace sycl::detail
