// Everything a program built on the runtime calls: include this header, or
// one header per area.
#pragma once

#include <ravendel/boxes.h>
#include <ravendel/desktop.h>
#include <ravendel/dialog.h>
#include <ravendel/fonts.h>
#include <ravendel/graphics.h>
#include <ravendel/images.h>
#include <ravendel/menus.h>
#include <ravendel/mouse.h>
#include <ravendel/records.h>
#include <ravendel/runtime.h>
#include <ravendel/terminal.h>
#include <ravendel/text.h>
#include <ravendel/windows.h>
