#include "platform/digest.h"

#include <new>

#include <openssl/evp.h>

namespace {

// The context and the algorithm fetched once for it: an algorithm looked
// up again for every file would cost more than the digest of a small one.
// Before version 3 the library has no fetching, and its static algorithm
// object is never freed.
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
using md_handle = EVP_MD *;
md_handle fetch_md5() { return EVP_MD_fetch(nullptr, "MD5", nullptr); }
void free_md5(md_handle md) { EVP_MD_free(md); }
#else
using md_handle = const EVP_MD *;
md_handle fetch_md5() { return EVP_md5(); }
void free_md5(md_handle) {}
#endif

struct openssl_md5 {
    EVP_MD_CTX *context;
    md_handle md5;
};

openssl_md5 *make_library()
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    md_handle md5 = fetch_md5();
    openssl_md5 *library = context && md5 ? new (std::nothrow) openssl_md5{context, md5} : nullptr;
    if (!library) {
        free_md5(md5);
        EVP_MD_CTX_free(context);
    }
    return library;
}

} // namespace

md5_digest::~md5_digest()
{
    auto *own = static_cast<openssl_md5 *>(library);
    if (!own) return;
    free_md5(own->md5);
    EVP_MD_CTX_free(own->context);
    delete own;
}

bool md5_begin(md5_digest &d)
{
    if (!d.library) d.library = make_library();
    auto *library = static_cast<openssl_md5 *>(d.library);
    d.failed = !library || EVP_DigestInit_ex(library->context, library->md5, nullptr) != 1;
    d.running = !d.failed;
    return d.running;
}

void md5_update(md5_digest &d, const unsigned char *data, size_t len)
{
    if (!d.running || len == 0) return;
    auto *library = static_cast<openssl_md5 *>(d.library);
    if (EVP_DigestUpdate(library->context, data, len) != 1) {
        d.failed = true;
        d.running = false;
    }
}

bool md5_end(md5_digest &d, unsigned char out[md5_size])
{
    if (!d.running) return false;
    d.running = false;
    auto *library = static_cast<openssl_md5 *>(d.library);
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(library->context, out, &len) != 1 || len != md5_size) d.failed = true;
    return !d.failed;
}
