#version 330

// One pass of a round glow. The frame goes through it twice: along x with
// direction (1, 0), then along y with direction (0, 1). The two passes blur
// with a Gaussian (sigma 2.2 px, reaching 4 px) that is the same along both
// axes, so together they give the true two-dimensional Gaussian G of the
// frame, a round halo; the second pass adds it to the sharp frame:
//
//     picture = sharp + glowShare * G(sharp)
//
// so thin walls and one-pixel particles stay sharp and bright while their
// light spreads evenly around them.
// Each tap is a fetch for every one of the frame's two million pixels, and on
// a software rasteriser the fetches are most of the frame's cost: 9 taps a
// pass, and the sharp pixel once more in the second.
//
// Every colour is only ever scaled, never clipped channel by channel, so the
// glow keeps the hue of what shines: the first pass's weights sum to 1, which
// keeps it within 0..1 in the 8-bit texture between the passes, and where the
// picture then exceeds 1 the colour is scaled down as a whole until its
// brightest channel is 1.
// Render textures sample with NEAREST filtering, so taps sit on whole pixels.

in vec2 fragTexCoord;

uniform sampler2D texture0;   // the frame, then the first pass's result
uniform sampler2D sharpFrame; // the frame, read by the second pass
uniform vec2 resolution;      // size of the frame in pixels
uniform vec2 direction;       // (1, 0) or (0, 1)

out vec4 finalColor;

const int reach = 4;
// exp(-k^2 / (2 * 2.2^2)) for k = 0 .. reach, divided by their sum over -reach .. reach.
const float weight[reach + 1] = float[](0.18871, 0.17019, 0.12484, 0.07448, 0.03614);
// The halo holds about as much light as the glow this one replaced, spread round.
const float glowShare = 5.5;

void main()
{
    vec2 texelStep = direction / resolution;
    vec3 light = weight[0] * texture(texture0, fragTexCoord).rgb;
    for (int k = 1; k <= reach; ++k) {
        vec2 offset = texelStep * float(k);
        light += weight[k] * (texture(texture0, fragTexCoord + offset).rgb +
                              texture(texture0, fragTexCoord - offset).rgb);
    }
    bool firstPass = direction.x > direction.y;
    if (!firstPass) {
        light = texture(sharpFrame, fragTexCoord).rgb + glowShare * light;
        light /= max(1.0, max(light.r, max(light.g, light.b)));
    }
    finalColor = vec4(light, 1.0);
}
