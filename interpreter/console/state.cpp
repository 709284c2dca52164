// The console's globals: the cursor, the visible window, the scroll area,
// the screen buffers and the printer and PRINT USING state.
#include "console/console.h"

int16_t currentcol = 1, currentrow = 1;
int16_t leftcol = 1, toprow = 1, rightcol = 80, bottomrow = 25;
int16_t imincol = 1, iminrow = 1, imaxcol = 80, imaxrow = 25;
int16_t pendingscroll = 0;
int16_t charxsize = 8, charysize = 16;
uint8_t windowname[30];
int16_t attribute = 7;
uint8_t backdisplay[26][81];
uint16_t backcolor[26][81];
int16_t iwantcaretyesno = 0, icaretonoff = 0;
int16_t cprinterflag = 0;
int16_t pcurrentcol = 1;
int16_t usingp = 0;
char usingformat[258];
