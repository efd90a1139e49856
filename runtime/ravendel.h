// Everything a program built on the runtime calls.
#pragma once

#include "runtime/graphics/fonts/fonts.h"
#include "runtime/graphics/graphics.h"
#include "runtime/graphics/images/images.h"
#include "runtime/graphics/text.h"
#include "runtime/window/boxes.h"
#include "runtime/dialog/dialog.h"
#include "runtime/window/desktop.h"
#include "runtime/window/menus.h"
#include "runtime/window/mouse.h"
#include "runtime/window/records.h"
#include "runtime/window/runtime.h"
#include "runtime/window/terminal.h"
#include "runtime/window/windows.h"
