// korva: the course launcher. Start it in the course folder.
#include <ravendel/ravendel.h>

#include "app/korva.h"

RAVENDEL_PROGRAM(INITIALSETTINGS, PRINCIPAL)
