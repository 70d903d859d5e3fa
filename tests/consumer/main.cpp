// A program of another project: one cloud of particles bounces off one wall.
#include <talvineCL.h>

#include <cstdio>

#if __has_include("col_code.h") || __has_include("lane_update.h")
#error "the library's private headers are visible"
#endif

int main()
{
    Talvine::ParticleField field;
    field.addParticle(5, -1, 0, 2); // one pixel above a wall along y = 0, flying down at 2 px/s
    field.setInterval(1);
    field.updateField({{0, 0}, {10, 0}});
    const Talvine::Point2f position = field.getPositions()[0];
    const Talvine::Point2f velocity = field.getVelocities()[0];
    std::printf("after one update: position (%g, %g), velocity (%g, %g)\n", position.x, position.y, velocity.x,
                velocity.y);
    // Bounced: it flies up again and stays above the wall.
    return velocity.y < 0 && position.y < 0 ? 0 : 1;
}
