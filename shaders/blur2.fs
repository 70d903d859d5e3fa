#version 330

// One pass of a separable Gaussian glow. The frame goes through it twice:
// along x with direction (1, 0), then along y with direction (0, 1).
// The kernel is a Gaussian scaled so that its centre tap is 1: a lone pixel
// keeps its full colour and gains a soft halo, which is what makes the thin
// walls and one-pixel particles glow instead of fading into grey.
// Render textures sample with NEAREST filtering, so taps sit on whole pixels.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform vec4 colDiffuse;
uniform vec2 resolution; // size of the frame in pixels
uniform vec2 direction;  // (1, 0) or (0, 1)

out vec4 finalColor;

// exp(-k^2 / (2 sigma^2)) for k = 1, 2, 3 with sigma = 1.4, halved off the centre
// so the halo fades out softly instead of thickening the line.
const float halo[3] = float[](0.39, 0.18, 0.05);

void main()
{
    vec2 texelStep = direction / resolution;
    vec3 glow = texture(texture0, fragTexCoord).rgb;
    for (int k = 0; k < 3; ++k) {
        vec2 offset = texelStep * float(k + 1);
        glow += halo[k] * (texture(texture0, fragTexCoord + offset).rgb +
                           texture(texture0, fragTexCoord - offset).rgb);
    }
    finalColor = vec4(glow, 1.0) * colDiffuse * fragColor;
}
