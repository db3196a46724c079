#include "data/uMdbFileCheck.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>

namespace data {
namespace {

constexpr int kHeaderMaskStart = 0x18;  // the header is masked from here ...
constexpr int kHeaderMaskLength = 128;  // ... for this many bytes
constexpr int kPasswordOffset = 0x42;
constexpr int kPasswordBytes = 40;      // 20 UTF-16 characters
constexpr int kCreationDateOffset = 0x72;
constexpr quint32 kHeaderKey = 0x6b39dac7;

/// The RC4 stream cipher, which Jet uses to mask part of its header page.
void rc4(const std::array<unsigned char, 4> &key, unsigned char *bytes, int length)
{
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xff;
        std::swap(s[i], s[j]);
    }
    int a = 0;
    int b = 0;
    for (int k = 0; k < length; ++k) {
        a = (a + 1) & 0xff;
        b = (b + s[a]) & 0xff;
        std::swap(s[a], s[b]);
        bytes[k] ^= s[(s[a] + s[b]) & 0xff];
    }
}

std::array<unsigned char, 4> headerKey()
{
    return {static_cast<unsigned char>(kHeaderKey & 0xff), static_cast<unsigned char>((kHeaderKey >> 8) & 0xff),
            static_cast<unsigned char>((kHeaderKey >> 16) & 0xff), static_cast<unsigned char>(kHeaderKey >> 24)};
}

/// Unmasks (or masks: the cipher is its own inverse) the header area of a Jet 4 page 0.
void toggleHeaderMask(QByteArray &page0)
{
    rc4(headerKey(), reinterpret_cast<unsigned char *>(page0.data()) + kHeaderMaskStart, kHeaderMaskLength);
}

/// The four bytes derived from the creation date that further mask a Jet 4 password.
std::array<unsigned char, 4> passwordMask(const QByteArray &unmasked)
{
    double date = 0;
    std::memcpy(&date, unmasked.constData() + kCreationDateOffset, sizeof date);
    const qint32 value = (date > -2147483648.0 && date < 2147483647.0) ? static_cast<qint32>(date) : 0;
    const auto u = static_cast<quint32>(value);
    return {static_cast<unsigned char>(u & 0xff), static_cast<unsigned char>((u >> 8) & 0xff),
            static_cast<unsigned char>((u >> 16) & 0xff), static_cast<unsigned char>(u >> 24)};
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

QString jet4PasswordFromHeader(const QByteArray &page0)
{
    if (page0.size() < kHeaderMaskStart + kHeaderMaskLength)
        return {};
    QByteArray unmasked = page0;
    toggleHeaderMask(unmasked);
    const auto mask = passwordMask(unmasked);
    QString password;
    for (int i = 0; i < kPasswordBytes; i += 2) {
        const auto lo = static_cast<unsigned char>(unmasked[kPasswordOffset + i]) ^ mask[i % 4];
        const auto hi = static_cast<unsigned char>(unmasked[kPasswordOffset + i + 1]) ^ mask[(i + 1) % 4];
        const char16_t c = static_cast<char16_t>(lo | (hi << 8));
        if (c == 0)
            break;
        password += QChar(c);
    }
    return password;
}

QByteArray jet4HeaderWithPassword(QByteArray page0, const QString &password)
{
    if (page0.size() < kHeaderMaskStart + kHeaderMaskLength)
        return page0;
    toggleHeaderMask(page0);
    const auto mask = passwordMask(page0);
    for (int i = 0; i < kPasswordBytes; i += 2) {
        const int index = i / 2;
        const char16_t c = index < password.size() ? password.at(index).unicode() : 0;
        page0[kPasswordOffset + i] = static_cast<char>((c & 0xff) ^ mask[i % 4]);
        page0[kPasswordOffset + i + 1] = static_cast<char>((c >> 8) ^ mask[(i + 1) % 4]);
    }
    toggleHeaderMask(page0);
    return page0;
}

MdbFileFacts examineMdbFile(const QString &path, std::optional<DataError> *problem)
{
    MdbFileFacts facts;
    const auto fail = [&](DataErrorKind kind, const QString &message) {
        if (problem)
            *problem = DataError(kind, message);
        return facts;
    };
    if (problem)
        problem->reset();

    const QFileInfo info(path);
    if (!info.exists())
        return fail(DataErrorKind::FileMissing,
                    QStringLiteral("The attribute database %1 was not found.").arg(path));
    if (!info.isFile())
        return fail(DataErrorKind::FileUnreadable,
                    QStringLiteral("The attribute database %1 is not a file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(DataErrorKind::FileUnreadable,
                    QStringLiteral("The attribute database %1 cannot be read: %2.").arg(path, file.errorString()));
    facts.fileSize = file.size();
    const QByteArray page0 = file.read(4096);

    static const char jetMagic[] = "Standard Jet DB";
    static const char aceMagic[] = "Standard ACE DB";
    const bool magicOk = page0.size() >= 0x20 && page0.at(0) == 0 && page0.at(1) == 1 && page0.at(2) == 0
        && page0.at(3) == 0
        && (std::memcmp(page0.constData() + 4, jetMagic, 15) == 0
            || std::memcmp(page0.constData() + 4, aceMagic, 15) == 0);
    if (!magicOk)
        return fail(DataErrorKind::NotAccessDatabase,
                    QStringLiteral("The file %1 is not an Access database.").arg(fileName(path)));

    facts.jetVersion = static_cast<unsigned char>(page0.at(0x14));
    facts.pageSize = facts.jetVersion == 0 ? 2048 : 4096;
    // A database holds at least its header page, the usage map and the system catalogue.
    if (page0.size() < facts.pageSize || facts.fileSize < 3 * facts.pageSize
        || facts.fileSize % facts.pageSize != 0)
        return fail(DataErrorKind::Truncated,
                    QStringLiteral("The attribute database %1 is incomplete (the file has been cut short).")
                        .arg(fileName(path)));

    if (facts.jetVersion >= 1) {
        facts.hasPassword = !jet4PasswordFromHeader(page0).isEmpty();
        if (facts.hasPassword)
            return fail(DataErrorKind::PasswordProtected,
                        QStringLiteral("The attribute database %1 is protected by a password and cannot be opened.")
                            .arg(fileName(path)));
    }
    return facts;
}

MdbFileFacts checkMdbFile(const QString &path)
{
    std::optional<DataError> problem;
    MdbFileFacts facts = examineMdbFile(path, &problem);
    if (problem)
        throw *problem;
    return facts;
}

} // namespace data
