// The bytes of a record on their way to the file's output.
#ifndef QUIVERN_RECORD_JSON_BYTE_H
#define QUIVERN_RECORD_JSON_BYTE_H

// A type of its own rather than char: the compiler must assume that a
// char stored may be any object at all, the stream's own pointers too, and
// read them again before the next byte; a json_byte stored is only that.
enum class json_byte : unsigned char {};

#endif
