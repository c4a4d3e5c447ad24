/*
 * Shows load failure texts in a box unless popups are off.
 */
#include "dib/error_texts.h"

#include "dib/dib.h"
#include "platform/message_box.h"

uint8_t errorPopupsEnabled = 1;

void showErrorText(const char* text) {
    if (errorPopupsEnabled != 0) showMessageBox("Error", text);
}
