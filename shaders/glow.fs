#version 330

// The picture: the sharp frame with the round glow of shaders/blur2.fs added,
//
//     picture = sharp + glowShare * G(sharp)
//
// so thin walls and one-pixel particles stay sharp and bright while their
// light spreads evenly around them. The glow, at half size, is doubled back
// bilinearly: frame pixel 2i lies on glow pixel i and pixel 2i + 1 halfway
// between glow pixels i and i + 1 (the halving centred pixel i on frame pixel
// 2i). Pixels are fetched whole, so the sharp frame's come through exactly.
//
// Every colour is only ever scaled, never clipped channel by channel, so the
// glow keeps the hue of what shines: where the picture exceeds 1 the colour is
// scaled down as a whole until its brightest channel is 1.

uniform sampler2D texture0;   // the glow at half size, at shaders/halve.fs's gain
uniform sampler2D sharpFrame; // the frame

out vec4 finalColor;

// The halo holds about as much light as the glow this one replaced, spread round.
const float glowShare = 5.5;
const float halvingGain = 2.0;

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(texture0, 0) - 1;
    ivec2 low = min(pixel / 2, last);
    ivec2 high = min((pixel + 1) / 2, last);
    vec3 glow = 0.25 * (texelFetch(texture0, low, 0).rgb + texelFetch(texture0, ivec2(high.x, low.y), 0).rgb +
                        texelFetch(texture0, ivec2(low.x, high.y), 0).rgb + texelFetch(texture0, high, 0).rgb);
    vec3 light = texelFetch(sharpFrame, pixel, 0).rgb + (glowShare / halvingGain) * glow;
    light /= max(1.0, max(light.r, max(light.g, light.b)));
    finalColor = vec4(light, 1.0);
}
