/*
 * Starts the installed runtime from C with one menu entry and a main routine that writes one line
 * of text.
 */
#include <ravendel/ravendel_c.h>

static int settings(void) { return rv_menu_append(1, RV_MENU_ENABLED, "&File", rv_cb_none); }
static void principal(void) { rv_text_write("consumer\n"); }

int main(void) { return rv_run(settings, principal); }
