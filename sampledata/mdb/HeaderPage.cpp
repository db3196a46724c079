#include "mdb/HeaderPage.h"

#include "mdb/JetFormat.h"
#include "mdb/JetText.h"
#include "mdb/RowPage.h"

#include <array>
#include <cmath>

namespace mdbwriter::jet {

namespace {

// Part of the definition page is masked with RC4 under this fixed key.
constexpr std::uint32_t kHeaderKey = 0x6b39dac7;
constexpr int kMaskedStart = 0x18;
constexpr int kMaskedLength = 128;

void rc4(std::uint8_t *data, int length, std::uint32_t key)
{
    std::uint8_t k[4];
    put32(k, key);
    std::array<std::uint8_t, 256> s {};
    for (int i = 0; i < 256; ++i) {
        s[std::size_t(i)] = std::uint8_t(i);
    }
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[std::size_t(i)] + k[i % 4]);
        std::swap(s[std::size_t(i)], s[j]);
    }
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    for (int n = 0; n < length; ++n) {
        x = std::uint8_t(x + 1);
        y = std::uint8_t(y + s[x]);
        std::swap(s[x], s[y]);
        data[n] ^= s[std::uint8_t(s[x] + s[y])];
    }
}

} // namespace

QByteArray headerPage(const QDateTime &created)
{
    QByteArray page(kPageSize, '\0');
    auto *p = reinterpret_cast<std::uint8_t *>(page.data());
    p[0] = kPageHeader;
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 15);
    p[0x14] = 0x01; // Jet 4

    // Plain values of the masked part.
    const std::uint8_t preamble[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                     0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(p + 0x18, preamble, sizeof preamble);
    put16(p + 0x3c, 1252);   // code page
    put32(p + 0x3e, 0);      // no encryption
    // The empty password, masked with the whole days of the creation date.
    const double date = dateTimeToJet(created);
    const auto dateMask = std::uint32_t(std::int32_t(std::trunc(date)));
    for (int i = 0; i < 40; i += 4) {
        put32(p + 0x42 + i, dateMask);
    }
    put32(p + 0x6a, 0x2341);
    put32(p + 0x6e, kGeneralSortOrder);
    putDouble(p + 0x72, date);
    rc4(p + kMaskedStart, kMaskedLength, kHeaderKey);

    put32(p + 0x98, 0x0654);
    std::memcpy(p + 0x9c, "4.0", 3);
    // A table Access keeps at 0xe00.
    p[0xe00] = 0x01;
    p[0xe01] = 0x01;
    for (int i = 0xe02; i < kPageSize; i += 2) {
        p[i] = 0x00;
        p[i + 1] = 0x01;
    }
    return page;
}

QByteArray freePageMapPage(std::uint32_t pageCount)
{
    RowPage page;
    page.reset(RowPage::Kind::Table, 1);
    std::array<std::uint8_t, kUsageMapRowSize> free {};
    // Pages past the end of the file count as free.
    for (std::uint32_t p = pageCount; p < std::uint32_t(kInlineMapBits); ++p) {
        free[5 + p / 8] |= std::uint8_t(1u << (p % 8));
    }
    page.addRow(free.data(), kUsageMapRowSize);
    const std::array<std::uint8_t, kUsageMapRowSize> empty {};
    page.addRow(empty.data(), kUsageMapRowSize);
    return QByteArray(reinterpret_cast<const char *>(page.bytes()), kPageSize);
}

} // namespace mdbwriter::jet
