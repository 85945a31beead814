// The automatic QSL-sent mark: whether the current QSO of the current logbook is due for a QSL card
// under the AutoQSL rules of the settings (a new call, a new band or band and mode for the call, a new
// value of a statistics category).
#pragma once

#include <cstdint>

// The statistics category letter of a category bit, as the statistics give it; installed by the
// statistics. While it is missing the categories are not looked at.
extern char (*StatCategoryLetterHook)(uint32_t categoryBit);

// AutoQslMark when the QSO is due for a card, else the character 0. The logbook stays positioned on
// the QSO and its record buffer unchanged.
char AutoQslSendMark();
