// Base64 (RFC 4648: the standard alphabet, '=' padding, no line breaks),
// which carries the bytes of a name that is no valid UTF-8 through text.
#ifndef QUIVERN_OUTPUT_BASE64_H
#define QUIVERN_OUTPUT_BASE64_H

#include <cstddef>

// The length of the base64 text of len bytes: four characters for each
// three bytes begun.
inline size_t base64_size(size_t len) { return (len + 2) / 3 * 4; }

// Writes base64_size(len) characters for the len bytes at data; returns
// the end of what it wrote. No terminating zero.
char *put_base64(char *out, const unsigned char *data, size_t len);

#endif
