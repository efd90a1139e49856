// The course launcher's routines and its one shared value.
#pragma once

#include <cstdint>

#include <ravendel/records.h>

// The request code that the lesson callbacks leave for DO_WHILE: 0 none,
// -1 the summary, 1 to 15 a lesson, -2 the print chooser. Only the message
// thread touches it after start-up.
extern int32_t SELETOR;

// Unit MENU: the menu hook and every menu routine.
int INITIALSETTINGS();
void INDICE(int32_t& checked);
void AULA01(int32_t& checked);
void AULA02(int32_t& checked);
void AULA03(int32_t& checked);
void AULA04(int32_t& checked);
void AULA05(int32_t& checked);
void AULA06(int32_t& checked);
void AULA07(int32_t& checked);
void AULA08(int32_t& checked);
void AULA09(int32_t& checked);
void AULA10(int32_t& checked);
void AULA11(int32_t& checked);
void AULA12(int32_t& checked);
void AULA13(int32_t& checked);
void AULA14(int32_t& checked);
void AULA15(int32_t& checked);
void IMPRIMIR(int32_t& checked);
void HOMEPAGE(int32_t& checked);
void EMAIL(int32_t& checked);
void ADVERT(int32_t& checked);
void CURR(int32_t& checked);
void LINKS_P(int32_t& checked);
void LINKS_E(int32_t& checked);
void VALDORO(int32_t& checked);
void QUENLID(int32_t& checked);
void MARBECK(int32_t& checked);
void ORVESSA(int32_t& checked);
void WIMBREL(int32_t& checked);
void JUVETTA(int32_t& checked);
void KELMORA(int32_t& checked);
void UBRION(int32_t& checked);
void CITE(int32_t& checked);

// Unit PRINCIPAL: the main program, the window layout and the title screen.
void PRINCIPAL();
void CONFIGURA_JANELA(int32_t& height, int32_t& width);
void LOAD_BMP(const char* name, int32_t length, int32_t& x, int32_t& y);
void REMAPEAMENTO();

// Unit Do_While: the lesson dispatcher and the print chooser.
void DO_WHILE();

namespace korva {

// Every sleep of the launcher goes through here, so that a test can watch
// the requested times; it is the runtime's sleep_ms unless replaced.
extern void (*sleep_for)(const int32_t& ms);

// Where CONFIGURA_JANELA first places the frame (type 4, client size h by w)
// on a screen whose maximised frame has a client area of max_w by max_h;
// raises height and width to their minimums.
SizeRecord frame_placement(int32_t max_w, int32_t max_h, int32_t& height, int32_t& width);

}  // namespace korva
