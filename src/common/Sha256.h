#pragma once

// SHA-256 through OpenSSL's libcrypto, which uses the processor's SHA instructions where it
// has them (several times the speed of a portable implementation).

#include <QByteArrayView>
#include <QString>

#include <memory>

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    /// The digest of everything added, in lowercase hexadecimal; the hash starts afresh.
    QString hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
