#version 330

// Walls and particle marks: the vertex colour alone, without the default
// shader's fetch of a one-pixel white texture, which changes no pixel.
in vec4 fragColor;

out vec4 finalColor;

void main()
{
    finalColor = fragColor;
}
