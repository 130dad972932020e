/* Calling convention and linkage of everything that crosses a module boundary.

   Every module of the game (the program, the engine, the layer modules, the scripter and sound
   modules, built as this project builds them) uses the system's one C runtime, msvcrt.dll,
   and so shares its C locale: the program sets it to "Japanese" (code page 932) before it
   loads the engine, and the C library's multibyte conversions (mbstowcs, wcstombs and the
   like) in every module follow it. A module that sets the C locale changes it for all of
   them. The C++ stream locale (std::locale::global) is each module's own. */
#ifndef BRACKWEN_API_H
#define BRACKWEN_API_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

/* Every cross-module function is a plain cdecl function with an undecorated name. */
#define BRACKWEN_CALL __cdecl

#ifdef __cplusplus
#define BRACKWEN_EXTERN_C_BEGIN extern "C" {
#define BRACKWEN_EXTERN_C_END }
#else
#define BRACKWEN_EXTERN_C_BEGIN
#define BRACKWEN_EXTERN_C_END
#endif

#if defined(__cplusplus) && __cplusplus >= 201103L
#define BRACKWEN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define BRACKWEN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

BRACKWEN_STATIC_ASSERT(sizeof(void*) == 4, "the engine's interface is 32-bit");
BRACKWEN_STATIC_ASSERT(sizeof(wchar_t) == 2, "text in the interface is UTF-16");

#endif
