// The editor toolkit in one include: geometry and colours, bitmaps, drawing,
// views and containers, controls, the stock knobs and buttons, the frame and
// the editor base.
#pragma once

#include "gui_baseobject.h"
#include "gui_bitmap.h"
#include "gui_buttons.h"
#include "gui_control.h"
#include "gui_drawcontext.h"
#include "gui_editor.h"
#include "gui_frame.h"
#include "gui_knob.h"
#include "gui_types.h"
#include "gui_view.h"
