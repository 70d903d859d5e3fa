// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the entry point into the pool
// of host threads that plays the emulated GPU.
#pragma once

#include <cstddef>
#include <exception>

namespace sycl::detail {

// Runs work over the items [begin, end) of one launch.
using chunk_function = void (*)(const void* work, std::size_t begin, std::size_t end);

// Runs fn over [0, count) split into contiguous chunks of at least grain items,
// spread over the pool and the calling thread; returns once every chunk has run.
// A range no larger than grain runs on the calling thread alone. Returns the
// first exception a chunk threw, or null.
std::exception_ptr run_parallel(std::size_t count, std::size_t grain, chunk_function fn, const void* work);

// Starts the pool's threads unless they run already. Queues call it when they
// are made, so that no launch pays for it.
void start_workers();

// Host threads a launch may use, the calling thread included.
std::size_t host_thread_count();

} // namespace sycl::detail
