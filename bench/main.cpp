// The headless benchmark: prints the device's cost figures and the cost of a
// room's field update at several particle counts.
#include "device_bench.h"
#include "room_bench.h"

int main()
{
    Talvine::Bench::runDeviceBenchmarks();
    Talvine::Bench::runRoomBenchmarks();
    return 0;
}
