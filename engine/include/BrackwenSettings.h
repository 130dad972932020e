/* Engine settings: frame rate, plug-in folder, module names and the debug overlay.

   The setters only store a value; each says when it takes effect. They take no lock and may be
   called from any thread, also from inside UpdateFrame. */
#ifndef BRACKWEN_SETTINGS_H
#define BRACKWEN_SETTINGS_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

/* Frames per second the frame loop waits for (default 30); 0 means unpaced. SetMaxFPS also
   restarts the pacing. The program sets 55 once the script's Initialize has returned, while
   the first frames may already run: a game with a rate of its own sets it from UpdateFrame
   whenever GetMaxFPS() differs from it. */
unsigned int BRACKWEN_CALL GetMaxFPS(void);
void BRACKWEN_CALL SetMaxFPS(unsigned int fps);

/* Text settings hold at most 259 characters; longer texts are cut. The getters return the
   engine's own buffers, which the next setter call changes: copy what you keep. The plug-in
   path (default "./plugin/") is used as a prefix and must end with a separator. The module
   names are read when a module is loaded: the scripter module by InitializeScripter, the
   sound module when the frame thread starts, layer modules at the first CreateLayer of their
   name. The layer module (a bare name without ".dll"; empty for the built-in layer) is what
   CreateLayer(NULL, ...) makes; the Direct3D frame buffer sets it to "Pellumar". */
const wchar_t* BRACKWEN_CALL GetPluginPath(void);
void BRACKWEN_CALL SetPluginPath(const wchar_t* path);
const wchar_t* BRACKWEN_CALL GetLayerModule(void);
void BRACKWEN_CALL SetLayerModule(const wchar_t* name);
const wchar_t* BRACKWEN_CALL GetScripterModule(void);
void BRACKWEN_CALL SetScripterModule(const wchar_t* fileName);
const wchar_t* BRACKWEN_CALL GetSoundModule(void);
void BRACKWEN_CALL SetSoundModule(const wchar_t* fileName);

/* Overlay flags 0 to 6, all off at first: 0 overlay on, 1 rate and load, 2 reserved, 3 memory,
   4 drives, 5 plug-in paths, 6 layer types; other indices are ignored (GetDebugInfoFlag: 0).
   They take effect in the next frame. The overlay's size (default 400 x 200) is read when
   the frame thread starts; its location and colours every frame. */
int BRACKWEN_CALL GetDebugInfoFlag(int index);
void BRACKWEN_CALL SetDebugInfoFlag(int index, int on);
void BRACKWEN_CALL SetDebugInfoLocation(int x, int y);
void BRACKWEN_CALL SetDebugInfoSize(int width, int height);
void BRACKWEN_CALL SetDebugInfoColor(uint32_t textColor, uint32_t backColor);

BRACKWEN_EXTERN_C_END

#endif
