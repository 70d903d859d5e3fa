// What a particle costs in memory: the peak resident size that one source of
// N particles adds to a room, from making its field through updates of a
// still and of a turning room. Prints bytes per particle; asserts nothing.
// Usage: talvine_particle_memory [N] (default 20,000,000).
#include "talvineCL.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

long peakKibibytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 20'000'000;
    const std::filesystem::path particles = std::filesystem::temp_directory_path() / "talvine-particle-memory.prtc";
    std::ofstream(particles) << "s\n" << count << " 0.5 0.5 0 360 cyan\n";

    Talvine::Room room(1920, 1080, 60);
    room.loadRoom("rooms/load.room");
    room.loadParticles(particles.string());
    std::filesystem::remove(particles);
    room.updateFields(); // the device and its queue, before anything is counted
    const long before = peakKibibytes();
    const auto perParticle = [&] {
        return static_cast<double>(peakKibibytes() - before) * 1024.0 / static_cast<double>(count);
    };

    room.addFields();
    std::printf("%ld particles: field made %.1f B/particle", count, perParticle());
    room.updateFields();
    room.updateFields();
    std::printf(", still room updated %.1f B/particle", perParticle());
    room.rotateRoom(0.05f);
    room.updateFields();
    room.rotateRoom(0.05f);
    std::printf(", turning room updated %.1f B/particle\n", perParticle());
    return 0;
}
