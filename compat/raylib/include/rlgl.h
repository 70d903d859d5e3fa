/* rlgl.h: stand-in for raylib 6.0's rlgl immediate-mode layer, written from raylib's documented
 * behaviour and used only when the real library is missing. It declares the subset this project
 * calls: a vertex batch that is drawn when it fills, when the target, shader or blend mode changes,
 * at the end of a frame, or on request, and the blend and depth-write switches. */
#ifndef RLGL_H
#define RLGL_H

#ifndef RLAPI
#define RLAPI
#endif

/* Primitive modes, equal to the OpenGL enum values. */
#define RL_LINES 0x0001
#define RL_TRIANGLES 0x0004
#define RL_QUADS 0x0007

#define RL_MAX_SHADER_LOCATIONS 32

#if defined(__cplusplus)
extern "C" {
#endif

RLAPI void rlBegin(int mode);
RLAPI void rlEnd(void);
RLAPI void rlColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
RLAPI void rlVertex2f(float x, float y);
RLAPI void rlDrawRenderBatchActive(void);
/* GL state switches; they act at once and do not flush the batch. */
RLAPI void rlEnableColorBlend(void);
RLAPI void rlDisableColorBlend(void);
RLAPI void rlEnableDepthMask(void);
RLAPI void rlDisableDepthMask(void);

#if defined(__cplusplus)
}
#endif

#endif
