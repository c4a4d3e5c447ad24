#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

void (*messageBoxRecorder)(const char* caption, const char* text) = nullptr;

void showMessageBox(const char* caption, const char* text) {
    if (messageBoxRecorder != nullptr) {
        messageBoxRecorder(caption, text);
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0) return;
    size_t length = strlen(text);
    fprintf(stderr, "%s: %s%s", caption, text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
}
