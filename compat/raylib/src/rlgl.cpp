// The rlgl immediate-mode entry points and GL state switches of the raylib stand-in: stand-in
// for raylib's rlgl, written from its documented behaviour and used only when the real library
// is missing.
#include "graphics.h"

#include <rlgl.h>

using namespace Talvine::RaylibStandin;

extern "C" {

void rlBegin(int mode)
{
    if (RenderBatch* batch = activeBatch()) {
        batch->begin(mode);
    }
}

void rlEnd(void)
{
    if (RenderBatch* batch = activeBatch()) {
        batch->end();
    }
}

void rlColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (RenderBatch* batch = activeBatch()) {
        batch->setColor(r, g, b, a);
    }
}

void rlVertex2f(float x, float y)
{
    if (RenderBatch* batch = activeBatch()) {
        batch->addVertex(x, y);
    }
}

void rlDrawRenderBatchActive(void)
{
    if (RenderBatch* batch = activeBatch()) {
        batch->flush();
    }
}

// The switches act on the GL state at once, without flushing, as rlgl's do.
void rlEnableColorBlend(void)
{
    if (activeGraphics() != nullptr) {
        glEnable(GL_BLEND);
    }
}

void rlDisableColorBlend(void)
{
    if (activeGraphics() != nullptr) {
        glDisable(GL_BLEND);
    }
}

void rlEnableDepthMask(void)
{
    if (activeGraphics() != nullptr) {
        glDepthMask(GL_TRUE);
    }
}

void rlDisableDepthMask(void)
{
    if (activeGraphics() != nullptr) {
        glDepthMask(GL_FALSE);
    }
}
}
