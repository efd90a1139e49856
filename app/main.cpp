// korva: the course launcher. Start it in the course folder.
#include "app/korva.h"
#include "runtime/ravendel.h"

RAVENDEL_PROGRAM(INITIALSETTINGS, PRINCIPAL)
