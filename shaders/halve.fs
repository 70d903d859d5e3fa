#version 330

// The first step of the glow: the frame at half its size, for the two passes
// of shaders/blur2.fs to blur at a quarter of the frame's pixels. Pixel (i, j)
// is the mean of the 3 x 3 frame pixels around pixel (2i, 2j), weighted by a
// tent (1/4, 1/2, 1/4 along each axis), which keeps the frame's light and
// centres the glow on what shines wherever it lies, never half a pixel off.
// Pixels are fetched whole, so no filtering rounds them.
//
// The halved frame holds `gain` times the light, so that the 8-bit textures
// between the glow's steps keep a faint halo's light in finer steps; where
// that exceeds 1, the colour is scaled down as a whole, keeping its hue: the
// picture is scaled down there anyway (shaders/glow.fs), so bright enough.

uniform sampler2D texture0; // the frame

out vec4 finalColor;

const float tent[3] = float[](0.25, 0.5, 0.25);
const float gain = 2.0; // shaders/glow.fs divides it out

void main()
{
    ivec2 last = textureSize(texture0, 0) - 1;
    ivec2 centre = 2 * ivec2(gl_FragCoord.xy);
    vec3 light = vec3(0.0);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // Past the frame's edges the edge pixel stands in, as a clamped texture gives.
            ivec2 at = clamp(centre + ivec2(dx, dy), ivec2(0), last);
            light += tent[dx + 1] * tent[dy + 1] * texelFetch(texture0, at, 0).rgb;
        }
    }
    light *= gain;
    light /= max(1.0, max(light.r, max(light.g, light.b)));
    finalColor = vec4(light, 1.0);
}
