#version 330

// The light look's tone mapping: the particles' light, summed in floating
// point, becomes a colour the screen can show. A pixel holds the red, green
// and blue light of its particles and their weight w (one particle at full
// alpha weighs 1); light / w is their mean colour. That colour is scaled as a
// whole by a smooth shoulder on the weight:
//
//     x = sqrt(exposure * w),   shown = mean colour * x / (1 + x)
//
// so that no channel clips on its own, every colour keeps its hue however many
// particles add up, a dim colour stays apart from a bright one of the same hue
// (violet from magenta), a lone particle stays visible, and dense folds shine
// brighter than thin ones without turning into a flat blob.

in vec2 fragTexCoord;

uniform sampler2D texture0; // the light: red, green, blue and weight, floats
uniform float exposure;

out vec4 finalColor;

void main()
{
    vec4 light = texture(texture0, fragTexCoord);
    if (light.a <= 0.0) {
        finalColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float x = sqrt(exposure * light.a);
    finalColor = vec4(light.rgb / light.a * (x / (1.0 + x)), 1.0);
}
