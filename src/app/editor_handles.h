// The handles of editing mode, drawn over the finished picture: a square on
// every corner, and for every source a ring in its colour with a line where
// its fan of directions starts and an arc over its range.
#pragma once

#include "scene_editor.h"
#include "scene_view.h"
#include "talvineCL.h"

namespace Talvine {

void drawEditorHandles(const SceneEditor& editor, const Room& room, const SceneView& view);

} // namespace Talvine
