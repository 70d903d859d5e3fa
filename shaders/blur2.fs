#version 330

// One pass of a round glow. The frame, at half its size (shaders/halve.fs),
// goes through it twice: along x with direction (1, 0), then along y with
// direction (0, 1). The two passes blur with a Gaussian (sigma 1 px at half
// size, reaching 2 px) that is the same along both axes, so together they give
// a true two-dimensional Gaussian, a round halo; shaders/glow.fs then adds it
// to the sharp frame. With the halving before and the doubling after, the
// halo is about as wide as a Gaussian of sigma 2.2 px on the whole frame.
// Each tap is a fetch for every pixel the pass draws, and on a software
// rasteriser the fetches are most of a frame's cost: at half size a pass
// draws a quarter of the pixels.
//
// The weights sum to 1, which keeps the light within 0..1 in the 8-bit
// textures between the passes and every colour only ever scaled.
// The textures sample with NEAREST filtering, so taps sit on whole pixels.

in vec2 fragTexCoord;

uniform sampler2D texture0; // the halved frame, then the first pass's result
uniform vec2 resolution;    // size of the halved frame in pixels
uniform vec2 direction;     // (1, 0) or (0, 1)

out vec4 finalColor;

const int reach = 2;
// exp(-k^2 / 2) for k = 0 .. reach, divided by their sum over -reach .. reach.
const float weight[reach + 1] = float[](0.40262, 0.24420, 0.05449);

void main()
{
    vec2 texelStep = direction / resolution;
    vec3 light = weight[0] * texture(texture0, fragTexCoord).rgb;
    for (int k = 1; k <= reach; ++k) {
        vec2 offset = texelStep * float(k);
        light += weight[k] * (texture(texture0, fragTexCoord + offset).rgb +
                              texture(texture0, fragTexCoord - offset).rgb);
    }
    finalColor = vec4(light, 1.0);
}
