#include "platform/digest.h"

#include <new>

// MD5's own functions, which OpenSSL 3 marks as deprecated in favour of
// its algorithm-neutral interface. That interface would load the library's
// provider machinery into every run: linked statically it costs the
// listing about 1 MiB of memory that it never uses, linked as a shared
// library 1.5 MiB, and its first digest 2.5 MiB more. These functions are
// the same code (the assembly block function) with nothing around it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

md5_digest::~md5_digest()
{
    delete static_cast<MD5_CTX *>(library);
}

bool md5_begin(md5_digest &d)
{
    if (!d.library) d.library = new (std::nothrow) MD5_CTX;
    auto *context = static_cast<MD5_CTX *>(d.library);
    d.failed = !context || MD5_Init(context) != 1;
    d.running = !d.failed;
    return d.running;
}

void md5_update(md5_digest &d, const unsigned char *data, size_t len)
{
    if (!d.running || len == 0) return;
    if (MD5_Update(static_cast<MD5_CTX *>(d.library), data, len) != 1) {
        d.failed = true;
        d.running = false;
    }
}

bool md5_end(md5_digest &d, unsigned char out[md5_size])
{
    if (!d.running) return false;
    d.running = false;
    if (MD5_Final(out, static_cast<MD5_CTX *>(d.library)) != 1) d.failed = true;
    return !d.failed;
}
