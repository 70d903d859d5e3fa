#version 330

// One pass of a separable glow. The frame goes through it twice: along x with
// direction (1, 0), then along y with direction (0, 1).
//
// The kernel keeps each pixel at full weight and adds a soft Gaussian halo
// (sigma 2.5 px, 0.3 at its peak, reaching 6 px), so thin walls and one-pixel
// particles stay sharp and bright while their light spreads around them.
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

const int reach = 6;
// 0.3 * exp(-k^2 / (2 * 2.5^2)) for k = 1 .. reach
const float halo[reach] = float[](0.2769, 0.2178, 0.1460, 0.0834, 0.0406, 0.0168);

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
