// RapidJSON's parser and string buffer for the tests, with the sanitizer
// exception that record/rapidjson_headers.h explains.
#ifndef QUIVERN_TESTS_RECORD_JSON_DOCUMENT_H
#define QUIVERN_TESTS_RECORD_JSON_DOCUMENT_H

#include "record/rapidjson_headers.h"

QUIVERN_RAPIDJSON_BEGIN
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
QUIVERN_RAPIDJSON_END

#endif
