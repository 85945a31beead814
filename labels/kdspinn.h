// The spin control of the designer's grid options. The dialog keeps it hidden and disabled, so it is
// only the value it carries: the step Delta. No platform up-down control is needed for it.
#pragma once

class TKdSpinner {
public:
    long double Delta = 0;
};
