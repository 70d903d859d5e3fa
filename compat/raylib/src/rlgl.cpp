// The rlgl immediate-mode entry points of the raylib stand-in: stand-in for raylib's rlgl,
// written from its documented behaviour and used only when the real library is missing.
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

}
