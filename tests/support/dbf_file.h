// A dBase III file of character and date columns, as the import's tests and road tests feed it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TDbfColumn {
    const char* Name;
    char Type;
    uint8_t Width;
};

// The file's bytes: the header, one descriptor a column, then every row with each value padded or cut
// to its column's width.
inline std::string DbfFileBytes(const std::vector<TDbfColumn>& columns,
                                const std::vector<std::vector<std::string>>& rows) {
    uint16_t recordLength = 1;
    for (const TDbfColumn& c : columns)
        recordLength = static_cast<uint16_t>(recordLength + c.Width);
    const auto headerLength = static_cast<uint16_t>(32 + 32 * columns.size() + 1);
    const auto count = static_cast<int32_t>(rows.size());
    std::string dbf(32, '\0');
    dbf[0] = 3;
    std::memcpy(&dbf[4], &count, 4);
    std::memcpy(&dbf[8], &headerLength, 2);
    std::memcpy(&dbf[10], &recordLength, 2);
    for (const TDbfColumn& c : columns) {
        std::string descriptor(32, '\0');
        std::memcpy(&descriptor[0], c.Name, std::strlen(c.Name));
        descriptor[11] = c.Type;
        descriptor[16] = static_cast<char>(c.Width);
        dbf += descriptor;
    }
    dbf += '\x0d';
    for (const std::vector<std::string>& row : rows) {
        dbf += ' ';
        for (size_t i = 0; i < columns.size(); ++i)
            dbf += (row[i] + std::string(columns[i].Width, ' ')).substr(0, columns[i].Width);
    }
    return dbf;
}
