#include "core/settings.h"

std::string DataDirectory;
uint8_t ProgLanguage = 1;
bool SlashedZeroOption = false;
int32_t UtcOffsetHours = 0;
int32_t SecondOffsetHours = 0;
