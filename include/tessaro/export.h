/* Symbol visibility and calling conventions of the library. */
#ifndef TESSARO_EXPORT_H
#define TESSARO_EXPORT_H

#if defined(_WIN32)
#if defined(TZ_BUILDING_LIBRARY)
#define TZ_API __declspec(dllexport)
#elif defined(TZ_STATIC)
#define TZ_API
#else
#define TZ_API __declspec(dllimport)
#endif
#define TZ_CALL __stdcall
#else
#define TZ_API __attribute__((visibility("default")))
#define TZ_CALL
#endif

/* The C functions. The Windows module exports them through its definition file, under fixed ordinals and the
   names that hosts look up: an export attribute would also export them under the compiler's own names. */
#if defined(_WIN32) && defined(TZ_BUILDING_LIBRARY)
#define TZ_C_API
#else
#define TZ_C_API TZ_API
#endif

#endif
