// Stand-in for a SYCL 2020 runtime, implementing only the subset the simulation
// uses, with the standard's names and semantics; used only when no real SYCL
// compiler is installed. This is the one header programs include.
#pragma once

#include <sycl/exception.hpp>
#include <sycl/range.hpp>
#include <sycl/device.hpp>
#include <sycl/properties.hpp>
#include <sycl/handler.hpp>
#include <sycl/queue.hpp>
#include <sycl/usm.hpp>
#include <sycl/math.hpp>
#include <sycl/atomic_ref.hpp>
