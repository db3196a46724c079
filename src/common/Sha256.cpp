/*
 * One OpenSSL context serves the object for life: add() feeds it in call order, and hex() closes
 * the digest and readies the context for the next input.
 */
#include "common/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

struct Sha256::State {
    EVP_MD_CTX *context = nullptr;
};

Sha256::Sha256() : m_state(std::make_unique<State>())
{
    m_state->context = EVP_MD_CTX_new();
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_state->context);
}

void Sha256::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_state->context, bytes.data(), std::size_t(bytes.size()));
}

QString Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_state->context, digest, &size);
    // A finalised context accepts no more data until it is initialised again.
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
    // SHA-256 sets `size` to 32, giving 64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex());
}
