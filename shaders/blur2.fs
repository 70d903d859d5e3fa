#version 330

// One pass of a separable glow. The frame goes through it twice: along x with
// direction (1, 0), then along y with direction (0, 1).
//
// The kernel keeps each pixel at full weight and adds a soft Gaussian halo
// (sigma 2.2 px, 0.36 at its peak, reaching 4 px), so thin walls and one-pixel
// particles stay sharp and bright while their light spreads around them.
// Each tap is a fetch for every one of the frame's two million pixels, and on
// a software rasteriser the fetches are most of the frame's cost: a closer,
// narrower halo holds the same light in 9 taps a pass instead of 13.
//
// Every colour is only ever scaled, never clipped channel by channel, so the
// glow keeps the hue of what shines:
// - the first pass divides its sum by the kernel's total weight, which keeps
//   it within 0..1 in the 8-bit texture between the passes;
// - the second pass multiplies that weight back, so the two passes together
//   are one linear glow, the same along x and along y;
// - where the light then exceeds 1, the colour is scaled down as a whole until
//   its brightest channel is 1.
// Render textures sample with NEAREST filtering, so taps sit on whole pixels.

in vec2 fragTexCoord;

uniform sampler2D texture0;
uniform vec2 resolution; // size of the frame in pixels
uniform vec2 direction;  // (1, 0) or (0, 1)

out vec4 finalColor;

const int reach = 4;
// 0.3636 * exp(-k^2 / (2 * 2.2^2)) for k = 1 .. reach: as much light in the
// halo as a sigma-2.5 halo with a 0.3 peak, drawn in closer.
const float halo[reach] = float[](0.3279, 0.2405, 0.1435, 0.0696);

float kernelWeight()
{
    float weight = 1.0;
    for (int k = 0; k < reach; ++k) {
        weight += 2.0 * halo[k];
    }
    return weight;
}

void main()
{
    vec2 texelStep = direction / resolution;
    vec3 light = texture(texture0, fragTexCoord).rgb;
    for (int k = 0; k < reach; ++k) {
        vec2 offset = texelStep * float(k + 1);
        light += halo[k] * (texture(texture0, fragTexCoord + offset).rgb +
                            texture(texture0, fragTexCoord - offset).rgb);
    }
    bool firstPass = direction.x > direction.y;
    if (firstPass) {
        light /= kernelWeight();
    } else {
        light *= kernelWeight();
        light /= max(1.0, max(light.r, max(light.g, light.b)));
    }
    finalColor = vec4(light, 1.0);
}
