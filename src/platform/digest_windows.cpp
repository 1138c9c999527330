/*
 * Computes MD5 through CNG. The first md5_begin opens the algorithm provider, which stays open
 * until the destructor; each digest then gets a hash object of its own, fed by md5_update and
 * destroyed by md5_end or a failed update. The running flag guards the hash handle: it is set only
 * while a hash object exists.
 */
#include "platform/digest.h"

#include <new>

#include <windows.h>
#include <bcrypt.h>

namespace {

// The algorithm is opened once for the digest and kept; each file's hash
// object is made by the system (no buffer of ours) and ended with it.
struct cng_md5 {
    BCRYPT_ALG_HANDLE algorithm;
    BCRYPT_HASH_HANDLE hash;
};

bool succeeded(NTSTATUS status) { return status >= 0; }

cng_md5 *make_library()
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
        return nullptr;
    cng_md5 *library = new (std::nothrow) cng_md5{algorithm, nullptr};
    // No object owns the provider handle yet, so it is closed here or leaked.
    if (!library) BCryptCloseAlgorithmProvider(algorithm, 0);
    return library;
}

void end_hash(cng_md5 &library)
{
    if (library.hash) BCryptDestroyHash(library.hash);
    library.hash = nullptr;
}

} // namespace

md5_digest::~md5_digest()
{
    auto *own = static_cast<cng_md5 *>(library);
    if (!own) return;
    // The hash goes before the provider it was made from.
    end_hash(*own);
    BCryptCloseAlgorithmProvider(own->algorithm, 0);
    delete own;
}

bool md5_begin(md5_digest &d)
{
    if (!d.library) d.library = make_library();
    auto *library = static_cast<cng_md5 *>(d.library);
    if (library) {
        // A digest begun but never ended still has its hash object, whose handle would be
        // overwritten below.
        end_hash(*library);
        if (!succeeded(BCryptCreateHash(library->algorithm, &library->hash, nullptr, 0, nullptr,
                                        0, 0)))
            library->hash = nullptr;
    }
    d.failed = !library || !library->hash;
    d.running = !d.failed;
    return d.running;
}

void md5_update(md5_digest &d, const unsigned char *data, size_t len)
{
    auto *library = static_cast<cng_md5 *>(d.library);
    // The system takes at most a ULONG of bytes a call.
    while (d.running && len > 0) {
        // A len of 0x50000000 goes in as 0x40000000 and then 0x10000000 bytes.
        ULONG piece = len > 0x40000000u ? 0x40000000u : static_cast<ULONG>(len);
        if (!succeeded(BCryptHashData(library->hash, const_cast<PUCHAR>(data), piece, 0))) {
            d.failed = true;
            d.running = false;
            end_hash(*library);
        }
        data += piece;
        len -= piece;
    }
}

bool md5_end(md5_digest &d, unsigned char out[md5_size])
{
    if (!d.running) return false;
    d.running = false;
    auto *library = static_cast<cng_md5 *>(d.library);
    if (!succeeded(BCryptFinishHash(library->hash, out, static_cast<ULONG>(md5_size), 0))) d.failed = true;
    // A finished hash object takes no more data; the next md5_begin makes another.
    end_hash(*library);
    return !d.failed;
}
