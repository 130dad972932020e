/* Engine settings: frame rate, plug-in folder, module names and the debug overlay. */
#ifndef BRACKWEN_SETTINGS_H
#define BRACKWEN_SETTINGS_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

/* 0 means unpaced. */
unsigned int BRACKWEN_CALL GetMaxFPS(void);
void BRACKWEN_CALL SetMaxFPS(unsigned int fps);

/* Text settings hold at most 259 characters; longer texts are cut. The getters return the
   engine's own buffers, which the next setter call changes. */
const wchar_t* BRACKWEN_CALL GetPluginPath(void);
void BRACKWEN_CALL SetPluginPath(const wchar_t* path);
const wchar_t* BRACKWEN_CALL GetLayerModule(void);
void BRACKWEN_CALL SetLayerModule(const wchar_t* name);
const wchar_t* BRACKWEN_CALL GetScripterModule(void);
void BRACKWEN_CALL SetScripterModule(const wchar_t* fileName);
const wchar_t* BRACKWEN_CALL GetSoundModule(void);
void BRACKWEN_CALL SetSoundModule(const wchar_t* fileName);

/* Overlay flags 0 to 6: 0 overlay on, 1 rate and load, 2 reserved, 3 memory, 4 drives,
   5 plug-in paths, 6 layer types. */
int BRACKWEN_CALL GetDebugInfoFlag(int index);
void BRACKWEN_CALL SetDebugInfoFlag(int index, int on);
void BRACKWEN_CALL SetDebugInfoLocation(int x, int y);
void BRACKWEN_CALL SetDebugInfoSize(int width, int height);
void BRACKWEN_CALL SetDebugInfoColor(uint32_t textColor, uint32_t backColor);

BRACKWEN_EXTERN_C_END

#endif
