#version 330

// Draws a texture turned by `angle` radians about `center` (in texture
// coordinates); texels that turn in from outside the texture stay black.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform vec4 colDiffuse;
uniform float angle;
uniform vec2 center;

out vec4 finalColor;

void main()
{
    float c = cos(angle);
    float s = sin(angle);
    vec2 d = fragTexCoord - center;
    vec2 uv = center + vec2(c * d.x + s * d.y, -s * d.x + c * d.y);
    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    vec4 texel = inside ? texture(texture0, uv) : vec4(0.0, 0.0, 0.0, 1.0);
    finalColor = texel * colDiffuse * fragColor;
}
