// RapidJSON's writer, included in one place.
//
// RapidJSON 1.1.0 (the version Debian ships) tests room on its internal
// stack as `stackTop_ + size > stackEnd_` before its first allocation,
// while stackTop_ is still null. That is harmless on every machine but is
// undefined arithmetic, and clang's UndefinedBehaviorSanitizer stops on it.
// Later RapidJSON versions no longer do it; until then, the check is left
// out of RapidJSON's own functions only: every RapidJSON header is included
// between QUIVERN_RAPIDJSON_BEGIN and QUIVERN_RAPIDJSON_END, after this
// header.
#ifndef QUIVERN_RECORD_RAPIDJSON_HEADERS_H
#define QUIVERN_RECORD_RAPIDJSON_HEADERS_H

// The standard headers that RapidJSON uses come first, so that the
// exception does not reach their functions.
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <inttypes.h>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__clang__)
#define QUIVERN_RAPIDJSON_BEGIN \
    _Pragma("clang attribute push(__attribute__((no_sanitize(\"pointer-overflow\"))), apply_to = function)")
#define QUIVERN_RAPIDJSON_END _Pragma("clang attribute pop")
#else
#define QUIVERN_RAPIDJSON_BEGIN
#define QUIVERN_RAPIDJSON_END
#endif

QUIVERN_RAPIDJSON_BEGIN
#include <rapidjson/encodings.h>
#include <rapidjson/writer.h>
QUIVERN_RAPIDJSON_END

#endif
